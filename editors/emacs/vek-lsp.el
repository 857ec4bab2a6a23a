;;; vek-lsp.el --- vek diagram descriptions with the language server  -*- lexical-binding: t; -*-

;; A small major mode for .vek files and the entry that makes eglot start
;; vek-lsp for them.  In init.el:
;;   (add-to-list 'load-path "/usr/share/vek/editors/emacs")
;;   (require 'vek-lsp)
;;   (add-hook 'vek-mode-hook #'eglot-ensure)

;;; Code:

(define-derived-mode vek-mode prog-mode "vek"
  "Major mode for vek origami diagram descriptions."
  (setq-local comment-start "[ ")
  (setq-local comment-end " ]"))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.[vV][eE][kK]\\'" . vek-mode))

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(vek-mode "vek-lsp")))

(provide 'vek-lsp)
;;; vek-lsp.el ends here

;;; vek-lsp.el --- vek diagram descriptions with the language server  -*- lexical-binding: t; -*-

;; A small major mode for .vek files and the entry that makes eglot start
;; vek-lsp for them.  In init.el:
;;   (add-to-list 'load-path "/usr/share/vek/editors/emacs")
;;   (require 'vek-lsp)
;;   (add-hook 'vek-mode-hook #'eglot-ensure)
;; M-x vek-preview opens the page preview at point's line.

;;; Code:

(require 'url-util)

(define-derived-mode vek-mode prog-mode "vek"
  "Major mode for vek origami diagram descriptions."
  (setq-local comment-start "[ ")
  (setq-local comment-end " ]"))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.[vV][eE][kK]\\'" . vek-mode))

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(vek-mode "vek-lsp")))

;; The page preview follows the cursor through the highlight requests eglot
;; sends as point rests; M-x vek-preview starts it at point's line.
(declare-function eglot-current-server "eglot")
(declare-function eglot-execute-command "eglot")
(defun vek-preview ()
  "Open the page preview of this description at point's line."
  (interactive)
  (let ((uri (concat "file://" (url-hexify-string (expand-file-name (buffer-file-name))
                                                  url-path-allowed-chars))))
    (eglot-execute-command (eglot-current-server) "vek.openPreview"
                           (vector uri (1- (line-number-at-pos))))))

(provide 'vek-lsp)
;;; vek-lsp.el ends here

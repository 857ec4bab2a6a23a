# Installation and the Debian package. Kept apart from the build rules so
# that both can change without meeting.
include(GNUInstallDirs)

# The programs find their data folder relative to their own folder, so an
# installation works under any prefix (cmake --install --prefix, DESTDIR).
file(RELATIVE_PATH VEK_DATA_RELATIVE_DIR
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/vek)
target_compile_definitions(vek PRIVATE
  VEK_VERSION="${PROJECT_VERSION}" VEK_DATA_RELATIVE_DIR="${VEK_DATA_RELATIVE_DIR}")
# The export module (vek-export.so) lives in lib/vek/modules, found the same
# way: a private module, one folder deeper than CPack's test for shared
# libraries looks, so that the package gets no ldconfig scripts.
set(VEK_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/vek/modules)
file(RELATIVE_PATH VEK_MODULE_RELATIVE_DIR
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${VEK_MODULE_DIR})
target_compile_definitions(vek_export PRIVATE VEK_MODULE_RELATIVE_DIR="${VEK_MODULE_RELATIVE_DIR}")
install(TARGETS vek_export_module LIBRARY DESTINATION ${VEK_MODULE_DIR})

install(TARGETS vek-lsp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program vektops vekdraw)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES editors/bash-completion/vek RENAME ${program}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  endif()
endforeach()
if(TARGET vekdraw)
  install(FILES screen/vekdraw.hlp DESTINATION ${CMAKE_INSTALL_DATADIR}/vek)
endif()
install(FILES docs/man/vektops.1 docs/man/vekdraw.1 docs/man/vek-lsp.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES docs/man/vek.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
# Only the descriptions (with the files they include), not the documents a
# run of ./run-example or a user left beside them.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  FILES_MATCHING PATTERN "*.vek")
install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian looks for the licence of a package under this name.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# Debian's vim reads its site files from /usr/share/vim/vimfiles.
install(FILES editors/vim/syntax/vek.vim DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles/syntax)
install(FILES editors/vim/ftdetect/vek.vim
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles/ftdetect)
install(FILES editors/vim/compiler/vektops.vim
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles/compiler)
# The TextMate grammar for editors that read one; VS Code reads it from an
# extension folder, which a user links into ~/.vscode/extensions (VS Code
# has no folder for extensions of the whole system).
install(FILES editors/textmate/vek.tmLanguage.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vek/editors/textmate)
install(FILES editors/vscode/package.json editors/vscode/language-configuration.json
  editors/vscode/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/vek/editors/vscode)
install(FILES editors/textmate/vek.tmLanguage.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vek/editors/vscode/syntaxes)
# The language server's set-ups: neovim's (a runtime folder), Emacs',
# Helix's and the VS Code extension's client with its locked dependencies.
install(DIRECTORY editors/nvim/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vek/editors/nvim)
install(FILES editors/emacs/vek-lsp.el DESTINATION ${CMAKE_INSTALL_DATADIR}/vek/editors/emacs)
install(FILES editors/helix/languages.toml DESTINATION ${CMAKE_INSTALL_DATADIR}/vek/editors/helix)
install(FILES editors/vscode/extension.js editors/vscode/package-lock.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vek/editors/vscode)

set(CPACK_PACKAGE_NAME vek)
set(CPACK_PACKAGE_VENDOR "The vek authors")
set(CPACK_PACKAGE_CONTACT "The vek authors <vek@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "origami diagrams from plain-text descriptions")
set(CPACK_PACKAGE_DESCRIPTION "vektops turns a plain-text origami diagram description into\
 a PostScript document; vekdraw shows it diagram by diagram in a window.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# dpkg-shlibdeps (dpkg-dev) finds libpng, zlib, SDL2, cairo, Pango (also
# those of the export module) and the C++ library;
# the fonts the viewer reads at run time come from these two packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs go into the package without their debugging symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-setup-linux, hershey-fonts-data")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ghostscript")
include(CPack)

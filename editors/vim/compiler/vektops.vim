" Vim compiler file
" Compiler: vektops, the converter of vek origami diagram descriptions
" Use it with :compiler vektops and :make; the errors of the description and
" of the files it includes fill the quickfix list.

if exists("current_compiler")
  finish
endif
let current_compiler = "vektops"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

CompilerSet makeprg=vektops\ %:S
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,%f:%l:%c:\ %tarning:\ %m,%-G%.%#

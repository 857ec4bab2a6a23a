" Run by tests/install_test.sh in a folder holding t.vek, with vektops on
" PATH: checks that the installed vim files give t.vek its file type and
" syntax, and that :compiler vektops and :make put the error lines of the
" description and its include into the quickfix list. Writes what is wrong,
" or nothing, to vim-result.txt.
filetype on
syntax on
edit t.vek
let s:problems = []
if &filetype !=# 'vek'
  call add(s:problems, 'file type: ' . &filetype)
endif
if get(b:, 'current_syntax', '') !=# 'vek'
  call add(s:problems, 'syntax: ' . get(b:, 'current_syntax', ''))
endif
compiler vektops
silent make
let s:found = map(getqflist(), 'bufname(v:val.bufnr) . ":" . v:val.lnum . ":" . v:val.col . " " . v:val.type . " " . v:val.text')
let s:expected = ['t.vek:8:10 e LV: Point Z not (yet) defined', 'parts/inner.vek:8:8 e FC: FillColor must be in range 0..7']
if s:found !=# s:expected
  call add(s:problems, 'quickfix: ' . string(s:found))
endif
call writefile(s:problems, 'vim-result.txt')
qall!

" Origami diagram descriptions of vektops and vekdraw.
autocmd BufRead,BufNewFile *.vek setfiletype vek

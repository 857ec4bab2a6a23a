" Vim syntax file
" Language: vek origami diagram description (vektops, vekdraw)
" Maintainer: The vek authors

if exists("b:current_syntax")
  finish
endif

syntax case ignore

" The header, up to EndOfHeader.
syntax match vekHeaderKey /^\s*\(VekFile\|Level\|Model\|Author\|Date\|EndOfHeader\)\>/
syntax match vekHeaderComment /^\s*\*.*$/

" Comments in brackets, which may span lines and nest.
syntax region vekComment start=/\[/ end=/\]/ contains=vekComment,vekTodo
syntax keyword vekTodo contained TODO FIXME XXX

" Directives: keyword conditions.
syntax match vekDirective /^\s*?\s*\(IFDEF\|IFNDEF\|IFNOT\|IF\|ELSE\|ENDIF\|IFEND\|DEFINE\|DEF\|UNDEF\|NOT\|COPY\)\>/

" Includes, subdiagrams and macros.
syntax match vekInclude /^\s*>=\?.*$/ contains=vekComment
syntax match vekSubdiagram /^\s*<.*$/
syntax match vekMacro /^\s*M\(+[A-Z]\|=\|[A-Z]\)/

" The command letter with its style or sub-command letters.
syntax match vekDiagram /^\s*N\>/
syntax match vekCommand /^\s*[ABCDEFLPRSTU;][^ \t]*/ contains=vekStyle
syntax match vekStyle contained /\%(^\s*[LRB]\)\@<=[BVMD]/

" Captions: the rest of a TB/TS line is text.
syntax match vekCaption /^\s*T[BS]\S*\s.*$/ contains=vekCaptionCommand
syntax match vekCaptionCommand contained /^\s*T[BS]\S*/

" Point names, number selections and the macro parameter.
syntax match vekPoint /\.[A-Z@]\>/
syntax match vekNumberSelection /#[A-Z][XY]\>/
syntax match vekAt /@/
syntax match vekNumber /[-+]\?\<\d\+\(\.\d*\)\?\([eE][-+]\?\d\+\)\?\>/

highlight default link vekHeaderKey PreProc
highlight default link vekHeaderComment Comment
highlight default link vekComment Comment
highlight default link vekTodo Todo
highlight default link vekDirective PreProc
highlight default link vekInclude Include
highlight default link vekSubdiagram Label
highlight default link vekMacro Macro
highlight default link vekDiagram Label
highlight default link vekCommand Statement
highlight default link vekStyle Type
highlight default link vekCaption String
highlight default link vekCaptionCommand Statement
highlight default link vekPoint Identifier
highlight default link vekNumberSelection Identifier
highlight default link vekAt Special
highlight default link vekNumber Number

let b:current_syntax = "vek"

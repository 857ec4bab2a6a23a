# Writes the text file IN as the C++ string constant NAME into OUT, so that
# a program reads the very text that is installed (the language server's
# command reference is the vek(5) page itself).
#   cmake -DIN=docs/man/vek.5 -DOUT=vek5_text.cc -DNAME=kVekManPage -P embed_text.cmake
file(READ ${IN} text)
string(FIND "${text}" ")vektext\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the string delimiter )vektext\"")
endif()
file(WRITE ${OUT}.new "// Made by cmake/embed_text.cmake from ${IN}; do not edit.\n"
  "extern const char ${NAME}[];\n"
  "const char ${NAME}[] = R\"vektext(${text})vektext\";\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)

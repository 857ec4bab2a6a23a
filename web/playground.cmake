# The playground's WebAssembly module (emcmake cmake; ./run-web drives it):
# the library of every layer, the SVG writer with the URW fonts' metrics
# and the module's entry, nothing that needs cairo, Pango or a thread.
# Exceptions are WebAssembly's own (the fatal stop and an abandoned command
# are thrown), the file system emscripten's in memory.
target_compile_options(vek PUBLIC -fwasm-exceptions)
# The release as the programs know it; the module reads no data folder.
target_compile_definitions(vek PRIVATE VEK_VERSION="${PROJECT_VERSION}"
  VEK_DATA_RELATIVE_DIR="../share/vek")
add_executable(vek_playground web/playground_module.cc ${VEK_SVG_SOURCES} ${VEK_SVG_PAGES_SOURCES})
target_link_libraries(vek_playground PRIVATE vek)
set(VEK_PLAYGROUND_EXPORTS
  _vek_add_file _vek_convert _vek_free _vek_status _vek_console _vek_page_count _vek_page _vek_postscript
  _vek_postscript_size _vek_diagnostic_count _vek_diagnostic_file _vek_diagnostic_line
  _vek_diagnostic_column _vek_diagnostic_text _vek_diagnostic_warning _malloc _free)
list(JOIN VEK_PLAYGROUND_EXPORTS "," VEK_PLAYGROUND_EXPORT_LIST)
set_target_properties(vek_playground PROPERTIES OUTPUT_NAME vek SUFFIX ".mjs")
target_link_options(vek_playground PRIVATE
  -fwasm-exceptions
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createVekModule
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=${VEK_PLAYGROUND_EXPORT_LIST}
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,stringToUTF8,lengthBytesUTF8)

# The page of `ftsdegrade serve`, compiled into the tool: its own files in
# src/serve/page and the plotting library vendored in third_party/uplot.
set(ftsd_page_entries
  "/=text/html=${CMAKE_CURRENT_SOURCE_DIR}/src/serve/page/index.html"
  "/page.js=text/javascript=${CMAKE_CURRENT_SOURCE_DIR}/src/serve/page/page.js"
  "/page.css=text/css=${CMAKE_CURRENT_SOURCE_DIR}/src/serve/page/page.css"
  "/uPlot.min.js=text/javascript=${CMAKE_CURRENT_SOURCE_DIR}/third_party/uplot/uPlot.iife.min.js"
  "/uPlot.min.css=text/css=${CMAKE_CURRENT_SOURCE_DIR}/third_party/uplot/uPlot.min.css"
  "/uPlot-LICENSE.txt=text/plain=${CMAKE_CURRENT_SOURCE_DIR}/third_party/uplot/LICENSE")
set(ftsd_page_inputs "")
foreach(entry IN LISTS ftsd_page_entries)
  string(REGEX REPLACE "^.*=" "" path "${entry}")
  list(APPEND ftsd_page_inputs "${path}")
endforeach()
set(ftsd_page_source ${CMAKE_BINARY_DIR}/generated/page_files.cpp)
string(REPLACE ";" "|" ftsd_page_list "${ftsd_page_entries}")
add_custom_command(
  OUTPUT ${ftsd_page_source}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ftsd_page_source} "-DFILES=${ftsd_page_list}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_files.cmake
  DEPENDS ${ftsd_page_inputs} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_files.cmake
  COMMENT "Compiling the page's files into the tool"
  VERBATIM)

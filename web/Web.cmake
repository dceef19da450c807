# The browser build (included by the top-level CMakeLists.txt under emcmake; preset "web").
# Engine, game and the SDL backend as on the desktop, plus the browser's main loop
# (src/platform/web/) and its page (web/shell.html). The libraries come from tools/web-deps.
set(BRINDLE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "libraries built by tools/web-deps")
set(BRINDLE_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "where the page goes")
if(NOT EXISTS "${BRINDLE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in ${BRINDLE_WEB_DEPS}: run tools/web-deps (make web does)")
endif()

# nlohmann-json is header-only: the host's copy, alone in a folder of its own, so no other host
# header can shadow the browser's C library.
find_path(HOST_NLOHMANN nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
file(CREATE_LINK ${HOST_NLOHMANN}/nlohmann ${host_include}/nlohmann SYMBOLIC)

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/src/platform/(sdl|jni|web)/")
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  src/core/*.cpp src/audio/*.cpp src/camera/*.cpp src/gui/*.cpp
  src/scenes/*.cpp src/locale/*.cpp src/tv/*.cpp src/capture/*.cpp)
file(GLOB_RECURSE BACKEND_SOURCES CONFIGURE_DEPENDS src/platform/sdl/*.cpp src/platform/web/*.cpp)

# The fonts the text renderer opens by their system paths travel in the bundle at the same paths.
# The Han text has the game's own fonts instead (tools/subset-fonts, made by the top-level
# CMakeLists.txt into BRINDLE_FONTS_DIR), read through the asset files at /assets/fonts/.
set(WEB_FONTS
  /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

# The page: web/shell.html with the start screen's words ("web_tap_to_play" of the locale
# table, one per language column) written in, so they show before the data has loaded.
set(locale_table ${CMAKE_SOURCE_DIR}/assets/locales/locales.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${locale_table})
file(STRINGS ${locale_table} tap_rows REGEX "^(key|web_tap_to_play)\t" ENCODING UTF-8)
list(LENGTH tap_rows tap_count)
if(NOT tap_count EQUAL 2)
  message(FATAL_ERROR "${locale_table}: no web_tap_to_play row")
endif()
list(GET tap_rows 0 tap_languages)
list(GET tap_rows 1 tap_words)
string(REPLACE "\t" ";" tap_languages "${tap_languages}")
string(REPLACE "\t" ";" tap_words "${tap_words}")
set(BRINDLE_TAP_TO_PLAY "")
list(LENGTH tap_languages tap_columns)
math(EXPR tap_last "${tap_columns} - 1")
foreach(i RANGE 1 ${tap_last})
  list(GET tap_languages ${i} language)
  list(GET tap_words ${i} words)
  string(REPLACE "\\" "\\\\" words "${words}")
  string(REPLACE "\"" "\\\"" words "${words}")
  string(APPEND BRINDLE_TAP_TO_PLAY "\"${language}\": \"${words}\", ")
endforeach()
string(REGEX REPLACE ", $" "" BRINDLE_TAP_TO_PLAY "{${BRINDLE_TAP_TO_PLAY}}")
set(web_shell ${CMAKE_BINARY_DIR}/shell.html)
configure_file(web/shell.html ${web_shell} @ONLY)

add_executable(brindle_web src/app/web_main.cpp ${ENGINE_SOURCES} ${GAME_SOURCES} ${BACKEND_SOURCES})
set_target_properties(brindle_web PROPERTIES OUTPUT_NAME index SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY ${BRINDLE_WEB_OUT})
target_include_directories(brindle_web PRIVATE src)
# libc++ here has the coroutine library only under experimental/: web/compat bridges it.
target_include_directories(brindle_web BEFORE PRIVATE web/compat)
target_include_directories(brindle_web SYSTEM PRIVATE ${host_include} ${BRINDLE_WEB_DEPS}/include/SDL2)
target_compile_options(brindle_web PRIVATE -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
# The browser backend's headers each compile on their own, as the desktop build checks the rest.
file(GLOB WEB_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src src/platform/web/*.h)
set(web_header_checks)
foreach(header ${WEB_HEADERS})
  set(source ${CMAKE_BINARY_DIR}/header-check/${header}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
  list(APPEND web_header_checks ${source})
endforeach()
add_library(brindle_web_header_check OBJECT ${web_header_checks})
target_include_directories(brindle_web_header_check PRIVATE src)
target_include_directories(brindle_web_header_check BEFORE PRIVATE web/compat)
target_include_directories(brindle_web_header_check SYSTEM PRIVATE ${host_include} ${BRINDLE_WEB_DEPS}/include/SDL2)
target_compile_options(brindle_web_header_check PRIVATE -fexceptions -Wno-deprecated-experimental-coroutine)
# By file: emcc would take -lSDL2 for a request of its own downloaded port.
set(web_libs)
foreach(lib SDL2_ttf SDL2_mixer SDL2_image freetype SDL2)
  list(APPEND web_libs ${BRINDLE_WEB_DEPS}/lib/lib${lib}.a)
endforeach()
target_link_libraries(brindle_web PRIVATE ${web_libs} idbfs.js)
# SHELL: keeps the repeated option from being merged into one.
set(web_preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
foreach(font ${WEB_FONTS})
  list(APPEND web_preload "SHELL:--preload-file ${font}@${font}")
endforeach()
foreach(font ${BRINDLE_FONTS})
  get_filename_component(name ${font} NAME)
  list(APPEND web_preload "SHELL:--preload-file ${font}@/assets/fonts/${name}")
endforeach()
add_dependencies(brindle_web brindle_fonts)
target_link_options(brindle_web PRIVATE
  -fexceptions -mtail-call
  -sENVIRONMENT=web -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # What SDL's browser drivers call in the page's JavaScript.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_brindle_state,_brindle_locate,_brindle_text,_brindle_back,_brindle_pause
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  "SHELL:--shell-file ${web_shell}"
  ${web_preload})
set_property(TARGET brindle_web APPEND PROPERTY LINK_DEPENDS
  ${BRINDLE_FONTS} ${web_shell} ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_SOURCE_DIR}/web/sw.js
  ${CMAKE_SOURCE_DIR}/web/PageFiles.cmake ${CMAKE_SOURCE_DIR}/packaging/brindle.svg)
# The icons, the manifest and the service worker, which names this build's files by their hash.
add_custom_command(TARGET brindle_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${BRINDLE_WEB_OUT} -P ${CMAKE_SOURCE_DIR}/web/PageFiles.cmake
  VERBATIM)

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
# The phrase models are not compiled in: each Han language's package brings its own as a file
# (platform/web/WebPhraseModels.cpp reads it), made from the same tables.
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/src/platform/base/PhraseModels(BuiltIn)?\\.cpp$")
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  src/core/*.cpp src/audio/*.cpp src/camera/*.cpp src/gui/*.cpp
  src/scenes/*.cpp src/locale/*.cpp src/tv/*.cpp src/capture/*.cpp)
file(GLOB_RECURSE BACKEND_SOURCES CONFIGURE_DEPENDS src/platform/sdl/*.cpp src/platform/web/*.cpp)

# The fonts the text renderer opens by their system paths travel in the page's file system at the
# same paths, in the data every player downloads. The Han text has the game's own fonts instead
# (tools/subset-fonts, made by the top-level CMakeLists.txt into BRINDLE_FONTS_DIR), read through
# the asset files at /assets/fonts/: the small ones that draw each language's own name for
# everyone, brindle-LANG.otf only in the package of LANG.
set(WEB_FONTS /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf)
# Of the rounded font the page carries a copy with only the characters the game writes with it
# (tools/subset-web-font: those of the locale tables, the scene files and the sources), each glyph
# as in the system's font, at the system path.
set(web_rounded ${CMAKE_BINARY_DIR}/web-fonts/Comfortaa-Bold.ttf)
file(GLOB_RECURSE web_font_texts CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/locales/*.tsv ${CMAKE_SOURCE_DIR}/assets/*.json
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
add_custom_command(OUTPUT ${web_rounded}
  COMMAND ${BRINDLE_FONT_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/subset-web-font --out ${web_rounded}
          --source ${WEB_FONTS}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/subset-web-font ${WEB_FONTS} ${web_font_texts}
  COMMENT "subset-web-font: the rounded font's characters the game writes" VERBATIM)
add_custom_target(brindle_web_font DEPENDS ${web_rounded})
# DejaVu Sans Bold (what the rounded font lacks) and the regular DejaVu Sans (the "sans" family,
# which no text of the game's scenes asks for) come in a package of their own, later.data,
# fetched once the game has started, so the first frame does not wait for them; the start
# screen takes its tap once they are in (web/shell.html).
set(WEB_LATER_FONTS
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(BRINDLE_HAN_LANGUAGES ja zh tw)  # as platform/sdl/SdlFonts.h
set(web_common_fonts ${BRINDLE_FONTS})
foreach(font ${BRINDLE_FONTS})
  get_filename_component(name ${font} NAME)
  if(NOT name MATCHES "-name\\.otf$" AND name MATCHES "^brindle-([a-z-]+)\\.otf$")
    set(WEB_LANGUAGE_FONTS_${CMAKE_MATCH_1} ${font})
    list(REMOVE_ITEM web_common_fonts ${font})
  endif()
endforeach()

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

# One package per language of the table, made by emscripten's file packager: lang/CODE.data (the
# files one after the other) and lang/CODE.json (each file's path and where it lies in the data),
# which the page fetches when the game asks for that language (web/shell.html). It holds the
# language's voices and, for a language written in CJK characters, its font.
find_program(FILE_PACKAGER file_packager.py PATHS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools
             NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
find_program(HOST_PYTHON python3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(phrase_dir ${CMAKE_BINARY_DIR}/phrases)
set(phrase_files)
foreach(language ${BRINDLE_HAN_LANGUAGES})
  list(APPEND phrase_files ${phrase_dir}/phrases-${language}.bin)
endforeach()
add_custom_command(OUTPUT ${phrase_files}
  COMMAND ${HOST_PYTHON} ${CMAKE_SOURCE_DIR}/tools/phrase-model-files ${phrase_dir}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/phrase-model-files ${CMAKE_SOURCE_DIR}/src/platform/base/PhraseModels.cpp
  COMMENT "Phrase model files" VERBATIM)
set(web_languages ${tap_languages})
list(REMOVE_AT web_languages 0)  # the key column
set(web_language_files)
set(BRINDLE_LANGUAGE_FONTS "")
file(MAKE_DIRECTORY ${BRINDLE_WEB_OUT}/lang ${CMAKE_BINARY_DIR}/lang)
foreach(language ${web_languages})
  if(NOT language MATCHES "^[a-z][a-z](-[a-z][a-z])?$")
    message(FATAL_ERROR "${locale_table}: language column '${language}' is not a language code")
  endif()
  set(voices ${CMAKE_SOURCE_DIR}/assets/Audio/Voices/${language})
  if(NOT IS_DIRECTORY ${voices})
    message(FATAL_ERROR "no voices for the language '${language}' in ${voices}")
  endif()
  file(GLOB voice_files CONFIGURE_DEPENDS ${voices}/*)
  if(language IN_LIST BRINDLE_HAN_LANGUAGES AND NOT WEB_LANGUAGE_FONTS_${language})
    message(FATAL_ERROR "no font brindle-${language}.otf among the game's fonts (${BRINDLE_FONTS})")
  endif()
  set(preload ${voices}@/assets/Audio/Voices/${language})
  foreach(font ${WEB_LANGUAGE_FONTS_${language}})
    get_filename_component(name ${font} NAME)
    list(APPEND preload ${font}@/assets/fonts/${name})
  endforeach()
  set(phrases)
  if(language IN_LIST BRINDLE_HAN_LANGUAGES)
    set(phrases ${phrase_dir}/phrases-${language}.bin)
    list(APPEND preload ${phrases}@/assets/text/phrases-${language}.bin)
  endif()
  if(WEB_LANGUAGE_FONTS_${language})
    string(APPEND BRINDLE_LANGUAGE_FONTS "\"${language}\": true, ")
  endif()
  set(data ${BRINDLE_WEB_OUT}/lang/${language}.data)
  set(index ${BRINDLE_WEB_OUT}/lang/${language}.json)
  add_custom_command(OUTPUT ${data} ${index}
    COMMAND ${HOST_PYTHON} ${FILE_PACKAGER} ${data} --preload ${preload}
            --js-output=${CMAKE_BINARY_DIR}/lang/${language}.js --separate-metadata
    COMMAND ${CMAKE_COMMAND} -E rename ${CMAKE_BINARY_DIR}/lang/${language}.js.metadata ${index}
    DEPENDS ${voice_files} ${WEB_LANGUAGE_FONTS_${language}} ${phrases} brindle_fonts
    COMMENT "Language package ${language}" VERBATIM)
  list(APPEND web_language_files ${data} ${index})
endforeach()
set(later_preload)
foreach(font ${WEB_LATER_FONTS})
  list(APPEND later_preload ${font}@${font})
endforeach()
# The sounds come later too: nothing sounds before the start screen's tap, which waits for this
# package. A source of the first scene that asks for its clip before it has come (the menu's music,
# its touch area's sparkle) waits for it and loads it then (AudioSource, Module.brindleLaterSounds).
file(GLOB WEB_LATER_SOUNDS LIST_DIRECTORIES false CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/Audio/Animals/* ${CMAKE_SOURCE_DIR}/assets/Audio/Sound/*
  ${CMAKE_SOURCE_DIR}/assets/Audio/Music/* ${CMAKE_SOURCE_DIR}/assets/Audio/Voices/*)
set(web_later_sound_paths)
foreach(sound ${WEB_LATER_SOUNDS})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${sound})
  list(APPEND later_preload ${sound}@/${relative})
  list(APPEND web_later_sound_paths /${relative})
endforeach()
# So do the other scenes and what only they draw and move (the menu's first scene reads none of
# them: its scene file, the scene index, the templates it makes, the menu's and the world's art):
# no scene but the menu starts before the tap, and an address naming one (?scene=) waits for it.
file(GLOB WEB_LATER_ASSETS LIST_DIRECTORIES false CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/scenes/* ${CMAKE_SOURCE_DIR}/assets/art/animals/* ${CMAKE_SOURCE_DIR}/assets/art/numbers/*
  ${CMAKE_SOURCE_DIR}/assets/art/colors/* ${CMAKE_SOURCE_DIR}/assets/art/confetti/*
  ${CMAKE_SOURCE_DIR}/assets/art/showcase/* ${CMAKE_SOURCE_DIR}/assets/anim/animal*.json
  ${CMAKE_SOURCE_DIR}/assets/anim/color.json ${CMAKE_SOURCE_DIR}/assets/anim/number.json
  ${CMAKE_SOURCE_DIR}/assets/anim/showcase.json ${CMAKE_SOURCE_DIR}/assets/templates/Animal_*
  ${CMAKE_SOURCE_DIR}/assets/templates/ColorBalloon.json ${CMAKE_SOURCE_DIR}/assets/templates/GUI_Animals.json
  ${CMAKE_SOURCE_DIR}/assets/templates/GUI_Colors.json ${CMAKE_SOURCE_DIR}/assets/templates/GUI_Numbers.json
  ${CMAKE_SOURCE_DIR}/assets/templates/GUI_ToCopy.json ${CMAKE_SOURCE_DIR}/assets/templates/GameMode_Animals.json
  ${CMAKE_SOURCE_DIR}/assets/templates/GameMode_Colors.json ${CMAKE_SOURCE_DIR}/assets/templates/GameMode_Numbers.json
  ${CMAKE_SOURCE_DIR}/assets/templates/GameMode_ToCopy.json)
foreach(first scenes/SCENE_MAIN.json scenes/index.json)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/assets/${first})
    message(FATAL_ERROR "the menu's assets/${first} is not there")
  endif()
  list(REMOVE_ITEM WEB_LATER_ASSETS ${CMAKE_SOURCE_DIR}/assets/${first})
endforeach()
set(web_later_asset_paths)
foreach(asset ${WEB_LATER_ASSETS})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${asset})
  list(APPEND later_preload ${asset}@/${relative})
  list(APPEND web_later_asset_paths /${relative})
endforeach()
add_custom_command(OUTPUT ${BRINDLE_WEB_OUT}/later.data ${BRINDLE_WEB_OUT}/later.json
  COMMAND ${HOST_PYTHON} ${FILE_PACKAGER} ${BRINDLE_WEB_OUT}/later.data --preload ${later_preload}
          --js-output=${CMAKE_BINARY_DIR}/later.js --separate-metadata
  COMMAND ${CMAKE_COMMAND} -E rename ${CMAKE_BINARY_DIR}/later.js.metadata ${BRINDLE_WEB_OUT}/later.json
  DEPENDS ${WEB_LATER_FONTS} ${WEB_LATER_SOUNDS} ${WEB_LATER_ASSETS}
  COMMENT "The package fetched after the start" VERBATIM)
list(APPEND web_language_files ${BRINDLE_WEB_OUT}/later.data ${BRINDLE_WEB_OUT}/later.json)
add_custom_target(brindle_web_languages DEPENDS ${web_language_files})
string(REGEX REPLACE ", $" "" BRINDLE_LANGUAGE_FONTS "{${BRINDLE_LANGUAGE_FONTS}}")
list(JOIN WEB_LATER_FONTS "\", \"" BRINDLE_LATER_FILES)
set(BRINDLE_LATER_FILES "[\"${BRINDLE_LATER_FILES}\"]")
list(JOIN web_later_sound_paths "\", \"" BRINDLE_LATER_SOUNDS)
set(BRINDLE_LATER_SOUNDS "[\"${BRINDLE_LATER_SOUNDS}\"]")
list(JOIN web_later_asset_paths "\", \"" BRINDLE_LATER_ASSETS)
set(BRINDLE_LATER_ASSETS "[\"${BRINDLE_LATER_ASSETS}\"]")
set(web_shell ${CMAKE_BINARY_DIR}/shell.html)
configure_file(web/shell.html ${web_shell} @ONLY)

add_executable(brindle_web src/app/web_main.cpp ${ENGINE_SOURCES} ${GAME_SOURCES} ${BACKEND_SOURCES})
set_target_properties(brindle_web PROPERTIES OUTPUT_NAME index SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY ${BRINDLE_WEB_OUT})
target_include_directories(brindle_web PRIVATE src)
# libc++ here has the coroutine library only under experimental/: web/compat bridges it.
target_include_directories(brindle_web BEFORE PRIVATE web/compat)
target_include_directories(brindle_web SYSTEM PRIVATE ${host_include} ${BRINDLE_WEB_DEPS}/include/SDL2)
target_compile_options(brindle_web PRIVATE -fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine)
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
target_compile_options(brindle_web_header_check PRIVATE -fwasm-exceptions -Wno-deprecated-experimental-coroutine)
# By file: emcc would take -lSDL2 for a request of its own downloaded port.
set(web_libs)
foreach(lib SDL2_ttf SDL2_mixer SDL2_image freetype SDL2)
  list(APPEND web_libs ${BRINDLE_WEB_DEPS}/lib/lib${lib}.a)
endforeach()
target_link_libraries(brindle_web PRIVATE ${web_libs} idbfs.js)
add_dependencies(brindle_web brindle_web_languages)
# SHELL: keeps the repeated option from being merged into one. The voices of each language are in
# its own package, not here; the few under Audio/Voices/ itself (the animals', every language's)
# come in later.data with the other sounds and the other scenes' files.
set(web_preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
                "SHELL:--exclude-file */assets/Audio/Voices/*/*")
foreach(later ${WEB_LATER_SOUNDS} ${WEB_LATER_ASSETS})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${later})
  list(APPEND web_preload "SHELL:--exclude-file */${relative}")
endforeach()
list(APPEND web_preload "SHELL:--preload-file ${web_rounded}@${WEB_FONTS}")
foreach(font ${web_common_fonts})
  get_filename_component(name ${font} NAME)
  list(APPEND web_preload "SHELL:--preload-file ${font}@/assets/fonts/${name}")
endforeach()
add_dependencies(brindle_web brindle_fonts brindle_web_font)
target_link_options(brindle_web PRIVATE
  -fwasm-exceptions -mtail-call
  -sENVIRONMENT=web -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # What SDL's browser drivers call in the page's JavaScript.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_brindle_state,_brindle_locate,_brindle_text,_brindle_back,_brindle_pause,_brindle_language_ready,_brindle_fonts_arrived
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS
  "SHELL:--shell-file ${web_shell}"
  ${web_preload})
set_property(TARGET brindle_web APPEND PROPERTY LINK_DEPENDS
  ${BRINDLE_FONTS} ${web_rounded} ${web_shell} ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_SOURCE_DIR}/web/sw.js
  ${CMAKE_SOURCE_DIR}/web/PageFiles.cmake ${CMAKE_SOURCE_DIR}/packaging/brindle.svg)
# The icons, the manifest and the service worker, which names this build's files by their hash.
add_custom_command(TARGET brindle_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${BRINDLE_WEB_OUT} "-DLANGUAGES=${web_languages}"
          -P ${CMAKE_SOURCE_DIR}/web/PageFiles.cmake
  VERBATIM)

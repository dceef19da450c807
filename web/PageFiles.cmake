# The page's files beside the linked game (run by web/Web.cmake after each link, cmake -P):
# the icons rendered from the packaging icon, the manifest, the service worker with this build's
# version and file list, and a .gz and a .br copy beside every file for servers that send them.
#   -DSOURCE=the source tree  -DOUT=the page's folder  -DLANGUAGES=the codes of the language packages
set(icon ${SOURCE}/packaging/brindle.svg)
foreach(size 192 512)
  execute_process(COMMAND rsvg-convert -w ${size} -h ${size} -o ${OUT}/icon-${size}.png ${icon}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# The maskable icon: the same picture inside the safe circle, on a background to the edges.
file(READ ${icon} picture)
string(REGEX REPLACE "<\\?xml[^>]*>" "" picture "${picture}")
set(maskable ${OUT}/icon-maskable.svg)
file(WRITE ${maskable} "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">
<rect width=\"512\" height=\"512\" fill=\"#8fd3f4\"/>
<g transform=\"translate(81.92 81.92) scale(0.68)\">${picture}</g>
</svg>
")
execute_process(COMMAND rsvg-convert -w 512 -h 512 -o ${OUT}/icon-maskable-512.png ${maskable}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${maskable})
configure_file(${SOURCE}/web/manifest.webmanifest ${OUT}/manifest.webmanifest COPYONLY)

set(files index.html index.js index.wasm index.data later.data later.json manifest.webmanifest
          icon-192.png icon-512.png icon-maskable-512.png)
set(hashes "")
set(list "")
foreach(f ${files})
  file(SHA256 ${OUT}/${f} h)
  string(APPEND hashes "${h}")
  string(APPEND list "'${f}', ")
endforeach()
# The language packages make the version too (a changed voice is a new build), but the worker
# fetches only the current language's, when the page asks (web/sw.js).
foreach(language ${LANGUAGES})
  foreach(f lang/${language}.data lang/${language}.json)
    file(SHA256 ${OUT}/${f} h)
    string(APPEND hashes "${h}")
  endforeach()
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 BRINDLE_WEB_VERSION)
set(BRINDLE_WEB_FILES "'./', ${list}")
string(REGEX REPLACE ", $" "" BRINDLE_WEB_FILES "${BRINDLE_WEB_FILES}")
configure_file(${SOURCE}/web/sw.js ${OUT}/sw.js @ONLY)

# Precompressed copies, remade only where the file is newer than its copy.
find_program(GZIP gzip REQUIRED)
find_program(BROTLI brotli REQUIRED)
set(compressed ${files} sw.js)
foreach(language ${LANGUAGES})
  list(APPEND compressed lang/${language}.data lang/${language}.json)
endforeach()
foreach(f ${compressed})
  if(${OUT}/${f} IS_NEWER_THAN ${OUT}/${f}.gz)
    execute_process(COMMAND ${GZIP} -9 -n -k -f ${OUT}/${f} COMMAND_ERROR_IS_FATAL ANY)
    file(TOUCH ${OUT}/${f}.gz)  # gzip gives the copy the file's own time
  endif()
  if(${OUT}/${f} IS_NEWER_THAN ${OUT}/${f}.br)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${OUT}/${f} COMMAND_ERROR_IS_FATAL ANY)
    file(TOUCH ${OUT}/${f}.br)
  endif()
endforeach()

# What a first visit downloads, compressed: the page, its code and data, the manifest and icons,
# the worker (which keeps them all), and one language's package (English, and Japanese: a language with its own font).
set(first_visit ${files} sw.js)
foreach(language en ja)
  foreach(kind gz br)
    set(total 0)
    foreach(f ${first_visit} lang/${language}.data lang/${language}.json)
      file(SIZE ${OUT}/${f}.${kind} n)
      math(EXPR total "${total} + ${n}")
    endforeach()
    math(EXPR kib "${total} / 1024")
    set(${language}_${kind} "${kib} KiB")
  endforeach()
  message(STATUS "First visit in '${language}': ${${language}_gz} gzip, ${${language}_br} brotli")
endforeach()

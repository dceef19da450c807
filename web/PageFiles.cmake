# The page's files beside the linked game (run by web/Web.cmake after each link, cmake -P):
# the icons rendered from the packaging icon, the manifest, and the service worker with this
# build's version and file list.
#   -DSOURCE=the source tree  -DOUT=the page's folder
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

set(files index.html index.js index.wasm index.data manifest.webmanifest
          icon-192.png icon-512.png icon-maskable-512.png)
set(hashes "")
set(list "")
foreach(f ${files})
  file(SHA256 ${OUT}/${f} h)
  string(APPEND hashes "${h}")
  string(APPEND list "'${f}', ")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 BRINDLE_WEB_VERSION)
set(BRINDLE_WEB_FILES "'./', ${list}")
string(REGEX REPLACE ", $" "" BRINDLE_WEB_FILES "${BRINDLE_WEB_FILES}")
configure_file(${SOURCE}/web/sw.js ${OUT}/sw.js @ONLY)

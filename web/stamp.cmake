# Copies the page's own files next to the program's and stamps index.html
# and sw.js with the build's stamp: a hash of every file of the page, so a
# build that changes any of them is a new build to the service worker.
#   cmake -DSRC=web -DOUT=page-dir -P stamp.cmake
set(copied page.js join.js manifest.webmanifest icon-192.png icon-512.png)
set(stamped index.html sw.js)
set(all "")
foreach(file tumblewicket.js tumblewicket.wasm)
  file(SHA256 ${OUT}/${file} hash)
  string(APPEND all ${hash})
endforeach()
foreach(file ${copied} ${stamped})
  file(SHA256 ${SRC}/${file} hash)
  string(APPEND all ${hash})
endforeach()
string(SHA256 build "${all}")
string(SUBSTRING ${build} 0 16 TW_BUILD)
foreach(file ${copied})
  configure_file(${SRC}/${file} ${OUT}/${file} COPYONLY)
endforeach()
foreach(file ${stamped})
  configure_file(${SRC}/${file} ${OUT}/${file} @ONLY)
endforeach()

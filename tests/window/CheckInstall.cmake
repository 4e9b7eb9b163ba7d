# Installs the build into a scratch prefix and checks what a desktop needs to offer the player:
# the program, its menu entry with the types it opens, and its icon in the hicolor theme.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(f bin/cadenzo share/applications/cadenzo.desktop share/icons/hicolor/48x48/apps/tunelume.png
          share/icons/hicolor/256x256/apps/tunelume.png)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# A decoder plug-in the build made goes beside the program, the one folder it is loaded from.
foreach(plugin liborrindec.so libtunelume-av.so)
  if(EXISTS ${BUILD_DIR}/bin/${plugin} AND NOT EXISTS ${PREFIX}/bin/${plugin})
    message(FATAL_ERROR "not installed beside the program: ${plugin}")
  endif()
endforeach()
file(READ ${PREFIX}/share/applications/cadenzo.desktop entry)
foreach(needed "Exec=cadenzo %F" "Icon=tunelume" "audio/mpeg;" "audio/ogg;" "audio/x-wav;" "audio/x-mpegurl;"
               "audio/x-scpls;" "audio/x-ms-wma;" "audio/flac;" "audio/mp4;")
  string(FIND "${entry}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${needed}")
  endif()
endforeach()

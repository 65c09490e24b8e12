# What `cmake --install` puts where. The program folder holds the programs, the pictures and the
# database side by side, as in the build folder, because the program finds them beside its own
# executable; a link in bin/ starts it from the path, and the program resolves the link to find
# its folder. Included at the end of the root CMakeLists.txt, so that every target exists by
# then if it is built at all.
include(GNUInstallDirs)

set(SCORELANE_PROGRAM_FOLDER ${CMAKE_INSTALL_LIBDIR}/scorelane)

foreach(program scorelane scorelane-tool)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${SCORELANE_PROGRAM_FOLDER})
  endif()
endforeach()

get_property(pictures GLOBAL PROPERTY SCORELANE_PICTURES)
if(pictures)
  install(FILES ${pictures} DESTINATION ${SCORELANE_PROGRAM_FOLDER}/images)
endif()

# The desktop's menu entry and icon, for the desktop program.
if(TARGET scorelane)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/scorelane.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/images/scorelane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
endif()

# The sample database goes in only where there is none: an installed one holds what its user
# entered, and a reinstall must not take that away.
install(CODE "
  set(database \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SCORELANE_PROGRAM_FOLDER}/maindb.sdf\")
  if(EXISTS \"\${database}\")
    message(STATUS \"Keeping: \${database}\")
  elseif(EXISTS \"${CMAKE_BINARY_DIR}/maindb.sdf\")
    message(STATUS \"Installing: \${database}\")
    get_filename_component(folder \"\${database}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    file(COPY_FILE \"${CMAKE_BINARY_DIR}/maindb.sdf\" \"\${database}\")
  endif()
")

# bin/scorelane and bin/scorelane-tool: relative links into the program folder, so that the
# installed tree can be moved as a whole.
file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${SCORELANE_PROGRAM_FOLDER})
foreach(program scorelane scorelane-tool)
  if(TARGET ${program})
    install(CODE "
      set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
      message(STATUS \"Linking: \${link}\")
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(REMOVE \"\${link}\")
      file(CREATE_LINK \"${link_target}/${program}\" \"\${link}\" SYMBOLIC)
    ")
  endif()
endforeach()

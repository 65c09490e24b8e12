# What `cmake --install` puts where; the Debian package (cmake/package.cmake) installs the same
# tree under /usr. The program folder holds the programs, the pictures and the sample database
# side by side, as in the build folder, because the program finds them beside its own
# executable; a link in bin/ starts it from the path, and the program resolves the link to find
# its folder. The sample database there is only read: it is the template each user's own
# database is copied from on the user's first start. Included at the end of the root
# CMakeLists.txt, so that every target exists by then if it is built at all.
include(GNUInstallDirs)

# lib/scorelane whatever the multiarch library folder: the folder is the program's own, not a
# library's.
set(SCORELANE_PROGRAM_FOLDER lib/scorelane)

foreach(program scorelane scorelane-tool)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${SCORELANE_PROGRAM_FOLDER})
  endif()
endforeach()

get_property(pictures GLOBAL PROPERTY SCORELANE_PICTURES)
if(pictures)
  install(FILES ${pictures} DESTINATION ${SCORELANE_PROGRAM_FOLDER}/images)
endif()

# The template goes in at every install, over an older one: nobody's results live in it. It is
# made by the build's sample-database step, so a build without it installs none.
install(FILES ${CMAKE_BINARY_DIR}/maindb.sdf DESTINATION ${SCORELANE_PROGRAM_FOLDER}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ OPTIONAL)

# The desktop's menu entry, icon and software-centre description, for the desktop program.
if(TARGET scorelane)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/scorelane.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/images/scorelane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/net.ordwyn.scorelane.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Manual pages and the package's documents, compressed as Debian wants them: gzip -9n, so that
# the bytes do not depend on the time of the build.
find_program(SCORELANE_GZIP gzip REQUIRED)
set(compressed)
foreach(source man/scorelane.1 man/scorelane-tool.1 debian/changelog)
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "changelog")
    set(name changelog.Debian)
  endif()
  set(output ${CMAKE_BINARY_DIR}/share/${name}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/${source}
            ${CMAKE_BINARY_DIR}/share/${name}
    COMMAND ${SCORELANE_GZIP} -9nf ${CMAKE_BINARY_DIR}/share/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/${source}
    VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(compressed-documents ALL DEPENDS ${compressed})

foreach(program scorelane scorelane-tool)
  if(TARGET ${program})
    install(FILES ${CMAKE_BINARY_DIR}/share/${program}.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright
              ${CMAKE_BINARY_DIR}/share/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/scorelane)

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

# The Debian package, made by `cpack -G DEB` in the build folder: the tree of cmake/install.cmake
# under /usr, its dependencies computed from the shared libraries the programs link
# (dpkg-shlibdeps, of dpkg-dev), the programs stripped. Included from the root CMakeLists.txt
# after the install rules.
set(SCORELANE_PACKAGE_MAINTAINER "Scorelane maintainers <maintainers@scorelane.example>"
    CACHE STRING "The Debian package's maintainer, name and mail address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scorelane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Scorelane developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "follow football competitions on your own machine")

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SCORELANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis is the summary above; CPack indents these lines for the control file, and an empty
# line becomes " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Scorelane shows football competitions as linked pages: the standings after
every matchday, the matchdays and their games, results and goal scorers,
teams and stadiums, and a favourite team with the graph of its league
position. A result entered moves the standings that follow it; a data update
brings the games and tables of the chosen leagues from an update server.

Every user has a database of their own, copied from the sample data on the
first start. The package also holds scorelane-tool, the command-line tool
for the database, the update documents and the update server.")

include(CPack)

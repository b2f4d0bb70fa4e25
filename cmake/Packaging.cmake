# Installation and the Debian package (CPack).
#
#   /usr/lib/vitrel-display/vitrel-display          the program
#   /usr/lib/vitrel-display/assets/                 the bundled brand, found next to the program
#   /usr/lib/vitrel-display/vitrel-display-kiosk    the session launcher (autostart and unit)
#   /usr/bin/vitrel-display                         link to the program (the program resolves
#                                                   the link, so it still finds its assets)
#   /usr/share/applications/, /usr/share/icons/    desktop entry and icon
#   /usr/lib/systemd/user/vitrel-display.service    the user unit (enabled by the operator)
#   /usr/share/vitrel-display/autostart/            the XDG autostart entry (linked by the operator)
#   /usr/share/doc/vitrel-display/                  README, settings example, copyright,
#                                                   changelog.Debian.gz
#   /usr/share/man/man1/vitrel-display.1.gz         the manual page
#
# `cmake --build --preset release --target package` or scripts/package.sh writes
# build/release/packages/vitrel-display_<version>-1_<arch>.deb. Before it writes the package,
# cmake/RuntimeDepends.cmake checks the declared dependencies against what the code loads.

set(VITREL_PACKAGE_LIBDIR lib/vitrel-display)

install(TARGETS vitrel-display RUNTIME DESTINATION ${VITREL_PACKAGE_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${VITREL_PACKAGE_LIBDIR}/assets
        PATTERN "*.py" EXCLUDE)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/vitrel-display-kiosk
        DESTINATION ${VITREL_PACKAGE_LIBDIR})

file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(CREATE_LINK ../${VITREL_PACKAGE_LIBDIR}/vitrel-display
     ${CMAKE_CURRENT_BINARY_DIR}/packaging/vitrel-display SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/vitrel-display DESTINATION bin)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/vitrel-display.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vitrel-display.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vitrel-display.service DESTINATION lib/systemd/user)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vitrel-display-autostart.desktop
        DESTINATION share/vitrel-display/autostart RENAME vitrel-display.desktop)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/config.example.json
              ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION share/doc/vitrel-display)

# The Debian changelog (its entry names the package's version) and the manual page, compressed
# the way Debian wants them (gzip -9, no name or time stamp inside).
set(VITREL_PACKAGE_VERSION ${PROJECT_VERSION}-1)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
set(vitrel_package_docs)
foreach(doc changelog.Debian:${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian
        vitrel-display.1:${PROJECT_SOURCE_DIR}/packaging/vitrel-display.1)
  string(REGEX REPLACE ":.*$" "" name ${doc})
  string(REGEX REPLACE "^[^:]*:" "" source ${doc})
  set(target ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${target} COMMAND sh -c "gzip -9nc '${source}' > '${target}'"
                     DEPENDS ${source} VERBATIM)
  list(APPEND vitrel_package_docs ${target})
endforeach()
add_custom_target(vitrel_package_docs ALL DEPENDS ${vitrel_package_docs})
add_dependencies(vitrel-display vitrel_package_docs)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION share/doc/vitrel-display)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/vitrel-display.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vitrel-display)
set(CPACK_PACKAGE_VENDOR Vitrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Customer display of a POS terminal")
# Lines of the long description stay within 80 columns (Debian's policy).
set(CPACK_PACKAGE_DESCRIPTION
    "Full-screen customer-facing display beside a restaurant POS terminal: the\n\
brand's pictures between orders, the live order while the cashier works, and\n\
the payment card. Paired with a POS terminal by code; receives the terminal's\n\
context over RabbitMQ.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vitrel display team <display@vitrel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared libraries (Qt, rabbitmq-c, ZXing, libsodium, …) are found by dpkg-shlibdeps; what the
# program loads at run time is listed here and checked against the code when the package is
# made (cmake/RuntimeDepends.cmake: the QML modules the screens import, Qt's own modules
# included, the non-native save-as dialog's, and the image and platform plugins), so a
# missing entry fails the package build. The brand's font is named by the brand bundle.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(VITREL_PACKAGE_RUNTIME_DEPENDS
    qml6-module-qtqml
    qml6-module-qtqml-models
    qml6-module-qtqml-workerscript
    qml6-module-qtquick
    qml6-module-qtquick-layouts
    qml6-module-qtquick-controls
    qml6-module-qtquick-templates
    qml6-module-qtquick-shapes
    qml6-module-qtquick-dialogs
    qml6-module-qt-labs-folderlistmodel
    qml6-module-qtquick-window
    libqt6svg6
    qt6-image-formats-plugins
    fonts-roboto-unhinted)
list(JOIN VITREL_PACKAGE_RUNTIME_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

# The dependency check, run by cpack before it writes the package (and by the test
# "packagedepends").
if(NOT QT6_INSTALL_PREFIX)
  set(QT6_INSTALL_PREFIX /usr)
endif()
list(JOIN VITREL_PACKAGE_RUNTIME_DEPENDS "|" vitrel_depends_text)
set(VITREL_RUNTIME_DEPENDS_COMMAND
    ${CMAKE_COMMAND} -DSCANNER=$<TARGET_FILE:Qt6::qmlimportscanner>
    -DQML_ROOT=${PROJECT_SOURCE_DIR}/src/ui -DQT_QML_DIR=${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}
    -DPROGRAM=$<TARGET_FILE:vitrel-display> "-DDEPENDS=${vitrel_depends_text}"
    -P ${PROJECT_SOURCE_DIR}/cmake/RuntimeDepends.cmake)
list(JOIN VITREL_RUNTIME_DEPENDS_COMMAND "\" \"" vitrel_depends_args)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackRuntimeDepends.cmake CONTENT "\
# Written by cmake/Packaging.cmake: cpack runs the run-time dependency check first.
if(CPACK_GENERATOR STREQUAL \"DEB\")
  execute_process(COMMAND \"${vitrel_depends_args}\" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR \"the package's dependencies do not cover what the program loads\")
  endif()
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackRuntimeDepends.cmake)
if(VITREL_BUILD_TESTS AND NOT VITREL_SANITIZE)
  add_test(NAME packagedepends COMMAND ${VITREL_RUNTIME_DEPENDS_COMMAND})
  set_tests_properties(packagedepends PROPERTIES LABELS "lint" TIMEOUT 120)
endif()
# Wayland sessions need the Wayland platform plugin; the user unit needs systemd.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "systemd, qt6-wayland")
include(CPack)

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
#   /usr/share/doc/vitrel-display/                  README, settings example, copyright
#
# `cmake --build --preset release --target package` or scripts/package.sh writes
# build/release/packages/vitrel-display_<version>-1_<arch>.deb.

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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vitrel-display)
set(CPACK_PACKAGE_VENDOR Vitrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Customer display of a POS terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "Full-screen customer-facing display beside a restaurant POS terminal: the brand's pictures\n\
between orders, the live order while the cashier works, and the payment card. Paired with a\n\
POS terminal by code; receives the terminal's context over RabbitMQ.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vitrel display team <display@vitrel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared libraries (Qt, rabbitmq-c, ZXing, libsodium, …) are found by dpkg-shlibdeps; what the
# program loads at run time is listed by hand: the QML modules its screens import (QtQuick,
# QtQuick.Window, QtQuick.Layouts, QtQuick.Controls and QtQuick.Dialogs of the debug screens,
# and WorkerScript which QtQuick loads), the SVG image
# plugin and the brand's font (the X11 and offscreen platform plugins come with libqt6gui6).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(VITREL_PACKAGE_RUNTIME_DEPENDS
    qml6-module-qtqml
    qml6-module-qtqml-models
    qml6-module-qtqml-workerscript
    qml6-module-qtquick
    qml6-module-qtquick-layouts
    qml6-module-qtquick-controls
    qml6-module-qtquick-dialogs
    qml6-module-qtquick-window
    libqt6svg6
    fonts-roboto-unhinted)
list(JOIN VITREL_PACKAGE_RUNTIME_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Wayland sessions need the Wayland platform plugin; the user unit needs systemd.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "systemd, qt6-wayland")
include(CPack)

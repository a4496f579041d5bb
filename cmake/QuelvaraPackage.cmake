# The release a Linux clinic installs: one Debian package (cpack -G DEB, or scripts/package.sh)
# of the program, quelvara-admin, the layers, the desktop entry and the icon, made from the
# install rules. Its version carries the release date (1.0.0+20151104), so that every newer
# release is a newer package for apt. The libraries it links are found by dpkg-shlibdeps; the
# parts it loads or runs at run time are declared by hand.
string(REGEX REPLACE "^([0-9][0-9])/([0-9][0-9])/([0-9][0-9][0-9][0-9])$" "\\3\\2\\1" QUELVARA_RELEASE_STAMP "${QUELVARA_BUILD_DATE}")

# The nightly backup: a timer and its service, templates instantiated with the account whose
# settings the backup uses ("sudo systemctl enable --now quelvara-backup@$USER.timer").
install(FILES ${PROJECT_SOURCE_DIR}/resources/systemd/quelvara-backup@.service
              ${PROJECT_SOURCE_DIR}/resources/systemd/quelvara-backup@.timer
        DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelvara)
set(CPACK_PACKAGE_VENDOR "Tormalin")
set(CPACK_PACKAGE_CONTACT "Tormalin <suporte@tormalin.com.br>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}+${QUELVARA_RELEASE_STAMP}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quelvara Profissional - gestão de clínicas odontológicas e de saúde")
set(CPACK_PACKAGE_DESCRIPTION "Pacientes, agenda dos especialistas, finanças, documentos, mala direta e administração\nnuma base MariaDB/MySQL compartilhada por todas as estações da clínica.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tormalin.com.br")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# Loaded or run, not linked: the database driver of Qt, the windows of the desktop, the dump and
# client tools of backups, the fonts of the reports.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-mysql, qt6-qpa-plugins, mariadb-client, fonts-dejavu-core")
# The private database server of a single-machine clinic; the hand-over of updates.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mariadb-server-core, pkexec")
include(CPack)

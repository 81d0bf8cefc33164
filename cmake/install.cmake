# Installs the editor as a desktop program (menu entry, icon, file type, AppStream metadata) and
# packs the installed tree as a Debian package: cpack -G DEB in the build folder, or
# scripts/package.sh.
include(GNUInstallDirs)

set(varolux_data_dir ${PROJECT_SOURCE_DIR}/data)
set(varolux_icon_sizes 16 22 24 32 48 64 128 256)
set(varolux_appstream_id de.varolux.Varolux)

install(TARGETS varolux RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${varolux_data_dir}/varolux.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${varolux_data_dir}/varolux-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME varolux.xml)
install(FILES ${varolux_data_dir}/${varolux_appstream_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${varolux_data_dir}/varolux.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The PNG sizes are drawn from the SVG at build time, so they never drift from it.
find_program(VAROLUX_RSVG_CONVERT rsvg-convert)
if(NOT VAROLUX_RSVG_CONVERT)
    message(FATAL_ERROR
        "rsvg-convert (package librsvg2-bin) draws the icon sizes: run scripts/deps.sh")
endif()
set(varolux_icon_pngs)
foreach(size IN LISTS varolux_icon_sizes)
    set(png_dir ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
    set(png ${png_dir}/varolux.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
        COMMAND ${VAROLUX_RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
                ${varolux_data_dir}/varolux.svg
        DEPENDS ${varolux_data_dir}/varolux.svg
        COMMENT "Drawing the ${size}x${size} icon"
        VERBATIM)
    list(APPEND varolux_icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(varolux_icons ALL DEPENDS ${varolux_icon_pngs})

# The man page and the Debian changelog go in compressed as Debian wants them: gzip -9 without a
# name or time stamp, so that the same sources give the same bytes.
find_program(VAROLUX_GZIP gzip REQUIRED)
set(varolux_docs_dir ${PROJECT_SOURCE_DIR}/docs)
set(varolux_man_page ${CMAKE_CURRENT_BINARY_DIR}/man/varolux.1.gz)
set(varolux_changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.Debian.gz)
foreach(pair IN ITEMS "${varolux_docs_dir}/man/varolux.1|${varolux_man_page}"
                      "${varolux_data_dir}/debian/changelog|${varolux_changelog}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 packed)
    get_filename_component(packed_dir ${packed} DIRECTORY)
    add_custom_command(
        OUTPUT ${packed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${packed_dir}
        COMMAND ${VAROLUX_GZIP} -9 -n -c ${source} > ${packed}
        DEPENDS ${source}
        COMMENT "Compressing ${source}")
endforeach()
add_custom_target(varolux_docs ALL DEPENDS ${varolux_man_page} ${varolux_changelog})
install(FILES ${varolux_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${varolux_data_dir}/debian/copyright ${varolux_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Every chapter and picture of the handbook, as the program has them built in.
install(DIRECTORY ${varolux_docs_dir}/handbuch/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/handbuch
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varolux)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Packed from upstream sources, so the package has a Debian revision and changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_VENDOR "Varolux")
# Debian's package descriptions are English (translations come through Debian's own service);
# the program, its menu entry and its AppStream text speak German.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for stepped light animations")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Varolux edits light animations made of steps: each step has a hold time, a\n"
    "fade time and up to 504 channel values. It generates patterns (random\n"
    "switching, chase, colour sweep), plays the animation in a preview, sends it\n"
    "to a DMX universe through the Open Lighting Architecture daemon olad, and\n"
    "loads and saves animation files (.dmx). Its user interface and handbook are\n"
    "German.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Varolux maintainers <maintainers@users.noreply.c-seed-8de17cd6.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt Multimedia reads and plays music through GStreamer's plugins, which nothing links: base
# brings Ogg Vorbis, good brings WAV, FLAC and MP3.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
# The DMX output sends to olad, a daemon the program talks to but does not link.
if(VAROLUX_DMX)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ola)
endif()
# The fixture types of the dialog "Geräte" beyond the built-in ones come from QLC+'s library.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS qlcplus-data)
include(CPack)

# Installation under /usr and the Debian package (CPack's DEB generator).
#
# The two programs, the engine library and the web sign-in page share one private folder,
# /usr/lib/<multiarch>/lumora-assistant: the assistant starts LuMessage from beside itself, finds
# liblmr through its RUNPATH ($ORIGIN) and loads the sign-in page from there on first use. /usr/bin/lumora-assistant is the command. Style sheets, images and
# catalogues are compiled into the programs, so nothing of the source or build tree is read at run time.
# The build tree keeps running as before (build/bin, build/lib).

include(GNUInstallDirs)

set(LMR_PACKAGE_NAME lumora-assistant)
set(LMR_APP_ID com.lumora.LumoraAssistant)
# X11 class of the main window (Qt takes it from the program's file name), for the launcher to match.
set(LMR_WM_CLASS LumoraAssistant)
set(LMR_PRIVATE_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/${LMR_PACKAGE_NAME})

set_target_properties(LumoraAssistant PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS LumoraAssistant LuMessage RUNTIME DESTINATION ${LMR_PRIVATE_DIR})
install(TARGETS lmr LIBRARY DESTINATION ${LMR_PRIVATE_DIR} NAMELINK_SKIP)
# The web sign-in page, loaded from beside the program when it is first shown.
install(TARGETS lmrwebsignin LIBRARY DESTINATION ${LMR_PRIVATE_DIR})
file(RELATIVE_PATH LMR_COMMAND_TARGET /usr/bin /usr/${LMR_PRIVATE_DIR}/LumoraAssistant)
set(gen ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${gen})
file(CREATE_LINK ${LMR_COMMAND_TARGET} ${gen}/${LMR_PACKAGE_NAME} SYMBOLIC)
install(FILES ${gen}/${LMR_PACKAGE_NAME} DESTINATION ${CMAKE_INSTALL_BINDIR})

# The release date is the last commit's (stable across rebuilds of one commit), or today outside git.
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                OUTPUT_VARIABLE LMR_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT LMR_RELEASE_EPOCH)
  string(TIMESTAMP LMR_RELEASE_EPOCH "%s" UTC)
endif()
execute_process(COMMAND date -u -d @${LMR_RELEASE_EPOCH} +%F OUTPUT_VARIABLE LMR_RELEASE_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND env LC_ALL=C date -u -R -d @${LMR_RELEASE_EPOCH} OUTPUT_VARIABLE LMR_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE)

set(pkgsrc ${PROJECT_SOURCE_DIR}/packaging)
configure_file(${pkgsrc}/lumora-assistant.desktop.in ${gen}/${LMR_APP_ID}.desktop @ONLY)
configure_file(${pkgsrc}/lumora-assistant.metainfo.xml.in ${gen}/${LMR_APP_ID}.metainfo.xml @ONLY)
configure_file(${pkgsrc}/changelog.in ${gen}/changelog @ONLY)
configure_file(${pkgsrc}/lumora-assistant.1.in ${gen}/${LMR_PACKAGE_NAME}.1 @ONLY)
# Debian wants the changelog and the manual page compressed at the highest level, without a time stamp.
foreach(file changelog ${LMR_PACKAGE_NAME}.1)
  execute_process(COMMAND gzip -9 -n -f -k ${gen}/${file} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${gen}/${file} failed")
  endif()
endforeach()

install(FILES ${gen}/${LMR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${gen}/${LMR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${gen}/${LMR_PACKAGE_NAME}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pkgsrc}/copyright ${gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${LMR_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${LMR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "LumoraAssistant developers <dev@lumora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop broadcasting assistant for streamers")
set(CPACK_PACKAGE_DESCRIPTION
    "Sign in, compose a scene from cameras, screen and window captures, media
files, network streams, pictures and text, and go live to an RTMP server
while a recording lands on disk. LuMessage, its companion, shows the
broadcast's interactive messages. The streaming engine runs on libobs and
its core plugins.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from the binaries; liblmr lives in the private folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${LMR_PRIVATE_DIR})
# What the program loads or starts at run time: libobs' core plugins (obs-studio holds them on Debian,
# with the recording's muxer helper), GL through EGL, and fonts for the Chinese interface.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "obs-studio (>= 29), obs-studio (<< 30), libegl1, libgl1-mesa-dri, fonts-wqy-microhei | fonts-noto-cjk")
# Qt's own dialogs in Chinese come from Debian's Qt catalogues; without them they stay in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qttranslations5-l10n")
include(CPack)

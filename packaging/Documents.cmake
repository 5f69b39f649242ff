# What the packages document themselves with: a man page per program, made from the program's
# own --help at build time (so it never says other than the program), the README, the
# changelog and the copyright file in /usr/share/doc/PACKAGE/, and bash completion for velto.
set(VELTO_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
set(VELTO_GZIP_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/Gzip.cmake)

# man page of `program`: velto_man_page(program component summary [COMMANDS_FROM_HELP]).
function(velto_man_page program component summary)
    set(page ${VELTO_DOC_DIR}/${program}.1)
    set(extra ${PROJECT_SOURCE_DIR}/packaging/man/${program}.extra.1)
    set(commands OFF)
    if(ARGN STREQUAL "COMMANDS_FROM_HELP")
        set(commands ON)
    endif()
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
                -DVERSION=${PROJECT_VERSION} "-DSUMMARY=${summary}" -DEXTRA=${extra}
                -DCOMMANDS_FROM_HELP=${commands} -DOUTPUT=${page}
                -P ${PROJECT_SOURCE_DIR}/packaging/man/ManPage.cmake
        COMMAND ${CMAKE_COMMAND} -DINPUT=${page} -DOUTPUT=${page}.gz -P ${VELTO_GZIP_SCRIPT}
        DEPENDS ${program} ${extra} ${PROJECT_SOURCE_DIR}/packaging/man/ManPage.cmake
        COMMENT "Writing the man page of ${program} from its --help"
        VERBATIM)
    add_custom_target(${program}_man_page ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

# A file of /usr/share/doc/PACKAGE/, compressed as Debian wants it.
function(velto_compressed_doc source name)
    add_custom_command(
        OUTPUT ${VELTO_DOC_DIR}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTO_DOC_DIR}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${VELTO_DOC_DIR}/${name}.gz
                -P ${VELTO_GZIP_SCRIPT}
        DEPENDS ${source} ${VELTO_GZIP_SCRIPT}
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY VELTO_COMPRESSED_DOCS ${VELTO_DOC_DIR}/${name}.gz)
endfunction()

include(GNUInstallDirs)
file(MAKE_DIRECTORY ${VELTO_DOC_DIR})
velto_man_page(velto cli
    "the command\\-line loader of the Velto PIC production programmer" COMMANDS_FROM_HELP)
velto_compressed_doc(${PROJECT_SOURCE_DIR}/README.md README.md)
velto_compressed_doc(${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog.Debian)
get_property(compressed GLOBAL PROPERTY VELTO_COMPRESSED_DOCS)
add_custom_target(velto_compressed_docs ALL DEPENDS ${compressed})

set(cli_doc ${CMAKE_INSTALL_DATADIR}/doc/velto)
install(FILES ${VELTO_DOC_DIR}/README.md.gz ${VELTO_DOC_DIR}/changelog.Debian.gz
              ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${cli_doc} COMPONENT cli)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/velto.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velto
        COMPONENT cli)

if(VELTO_GUI)
    velto_man_page(velto-loader window
        "the window of the loader of the Velto PIC production programmer")
    install(FILES ${VELTO_DOC_DIR}/changelog.Debian.gz
                  ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velto-loader COMPONENT window)
endif()

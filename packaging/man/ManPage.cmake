# Writes a program's man page from its own help, so that the page says what the program says:
# the program's --help, then (with COMMANDS_FROM_HELP) the --help of every command its help
# lists under "Commands:", and of the commands those list in turn; then the hand-written
# sections of EXTRA (roff). Run as a script:
#   cmake -DPROGRAM=path -DNAME=velto -DVERSION=0.1.0 -DSUMMARY="..." -DEXTRA=file.roff
#         [-DCOMMANDS_FROM_HELP=ON] -DOUTPUT=velto.1 -P ManPage.cmake
foreach(required PROGRAM NAME VERSION SUMMARY EXTRA OUTPUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "ManPage.cmake needs -D${required}=...")
    endif()
endforeach()

# The output of `PROGRAM ARGS... --help`; the build fails when it fails.
function(help_of out)
    execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${status}): ${errors}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The command words a help lists in its "Commands:" section: lines that start with two blanks
# and a word, up to the first empty line.
function(commands_in text out)
    set(words "")
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(inside FALSE)
    foreach(line IN LISTS lines)
        if(line STREQUAL "Commands:")
            set(inside TRUE)
        elseif(inside AND line STREQUAL "")
            set(inside FALSE)
        elseif(inside AND line MATCHES "^  ([a-z][a-z-]*)( |$)")
            list(APPEND words "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${out} "${words}" PARENT_SCOPE)
endfunction()

# Text shown as it is: roff's escape character and control characters at a line's start made
# harmless, minus signs kept minus signs, and no filling or adjusting of lines.
function(literal text out)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    string(REGEX REPLACE "\n+$" "" text "${text}")
    set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

string(TOUPPER "${NAME}" title)
help_of(help)
literal("${help}" body)
set(page ".TH ${title} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${SUMMARY}\n.SH DESCRIPTION\n${body}")

if(COMMANDS_FROM_HELP)
    string(APPEND page ".SH COMMANDS\n")
    commands_in("${help}" commands)
    foreach(command IN LISTS commands)
        help_of(commandHelp ${command})
        literal("${commandHelp}" text)
        string(APPEND page ".SS ${NAME} ${command}\n${text}")
        commands_in("${commandHelp}" subcommands)
        foreach(subcommand IN LISTS subcommands)
            help_of(subcommandHelp ${command} ${subcommand})
            literal("${subcommandHelp}" text)
            string(APPEND page ".SS ${NAME} ${command} ${subcommand}\n${text}")
        endforeach()
    endforeach()
endif()

file(READ "${EXTRA}" extra)
string(APPEND page "${extra}")
file(WRITE "${OUTPUT}" "${page}")

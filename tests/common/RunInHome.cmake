# Runs one test executable the way a user's run would: HOME and the XDG folders point at a home
# that Tellaron used before (an old error log in it). The test fails when the run changed that
# home in any way (files added or removed, sizes, times, contents), so a test that reaches past
# the private home its test main gives it is caught, and a test that only passes because of
# what an earlier run left in the user's home fails. The run starts in that home, as from a
# terminal, so a file written into the current folder is caught too.
#
#   cmake -DEXE=<test executable> -DHOME_DIR=<folder> [-DARGS=<arguments>] -P RunInHome.cmake
cmake_minimum_required(VERSION 3.25)

# One line per entry: folders with their time, files with size, time and content hash.
function(snapshot out)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${HOME_DIR}" "${HOME_DIR}/*")
    list(SORT entries)
    set(lines "")
    foreach(entry IN LISTS entries)
        set(path "${HOME_DIR}/${entry}")
        file(TIMESTAMP "${path}" time "%Y-%m-%d %H:%M:%S" UTC)
        if(IS_DIRECTORY "${path}")
            list(APPEND lines "${entry}/ ${time}")
        else()
            file(SIZE "${path}" size)
            file(SHA256 "${path}" hash)
            list(APPEND lines "${entry} ${size} bytes ${time} ${hash}")
        endif()
    endforeach()
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${HOME_DIR}")
file(WRITE "${HOME_DIR}/.local/state/Zemu/Tellaron/Tellaron.LOG"
    "01.03.2024 10:15:02|/IMPORT|0|Meine Rezepte.mmf: Keine Rezepte gefunden.|\r\n")
file(WRITE "${HOME_DIR}/.bashrc" "# the user's own file\n")
# Old times, as after an earlier run, so a write during this run shows in the time too.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${HOME_DIR}/*")
execute_process(COMMAND touch -d "2024-03-01 10:15:02" "${HOME_DIR}" ${entries})
snapshot(before)

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "HOME=${HOME_DIR}" "XDG_CONFIG_HOME=${HOME_DIR}/.config"
        "XDG_DATA_HOME=${HOME_DIR}/.local/share" "XDG_STATE_HOME=${HOME_DIR}/.local/state"
        "XDG_CACHE_HOME=${HOME_DIR}/.cache" --unset=TEMP "${EXE}" ${ARGS}
    WORKING_DIRECTORY "${HOME_DIR}"
    RESULT_VARIABLE result)

snapshot(after)
if(NOT before STREQUAL after)
    set(gone ${before})
    list(REMOVE_ITEM gone ${after})
    set(new ${after})
    list(REMOVE_ITEM new ${before})
    list(JOIN gone "\n  " gone)
    list(JOIN new "\n  " new)
    message(FATAL_ERROR "The run changed the user's home ${HOME_DIR}:\nbefore:\n  ${gone}\n"
        "after:\n  ${new}")
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXE} failed (${result})")
endif()

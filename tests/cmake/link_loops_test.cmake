# The loop finder of cmake/link_loops.cmake on small graphs: run with cmake -P.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/link_loops.cmake)

function(expect_loop name nodes expected)
  sc_find_link_loop(loop "${nodes}")
  if(NOT loop STREQUAL expected)
    message(FATAL_ERROR "${name}: expected \"${expected}\", found \"${loop}\"")
  endif()
endfunction()

# The rooms as they stand: a diamond and libraries outside the game are no loop.
set(sc_edges_level core engine GTest::gtest)
set(sc_edges_arena level core)
set(sc_edges_timed level core)
set(sc_edges_scenes arena timed level)
set(sc_edges_core engine)
set(sc_edges_engine "")
expect_loop("diamond" "scenes;arena;timed;level;core;engine" "")

# Level play reaching back into the arena, found from whichever node the walk starts at.
set(sc_edges_level core arena)
expect_loop("two rooms" "level;arena;timed;scenes;core;engine" "level -> arena -> level")
expect_loop("from above" "scenes;arena;timed;level;core;engine" "arena -> level -> arena")

# A longer loop, reported as the path around it.
set(sc_edges_level core)
set(sc_edges_core engine)
set(sc_edges_engine scenes)
expect_loop("long" "engine;scenes;arena;timed;level;core" "engine -> scenes -> arena -> level -> core -> engine")

# A library that links itself.
set(sc_edges_one one)
expect_loop("self" "one" "one -> one")
message(STATUS "link loop finder: all cases pass")

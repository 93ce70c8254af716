# The physics library, compiled with the game from Debian's own source of
# Box2D, the same source on the desktop and in the browser, with the build's
# flags (no contracted multiply-adds) and our trigonometry in place of the C
# library's (engine/PortableMathRedirect.h, forced in front of its sources and
# of everything that includes its headers), so a flight steps the same on
# both. scripts/box2d-source.sh fetches the source once into a cache outside
# the clone (~/.cache/skydart-box2d); SKYDART_BOX2D_SOURCE names another.
#
# Defines skydart_portable_math (engine/PortableMath.cpp) and box2d::box2d.

set(SKYDART_BOX2D_SOURCE "" CACHE PATH "Box2D's unpacked source (empty: fetched by scripts/box2d-source.sh)")
get_filename_component(skydartRoot "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(box2dSource "${SKYDART_BOX2D_SOURCE}")
if(NOT box2dSource)
  execute_process(COMMAND bash "${skydartRoot}/scripts/box2d-source.sh"
    RESULT_VARIABLE box2dStatus OUTPUT_VARIABLE box2dSource ERROR_VARIABLE box2dError
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT box2dStatus EQUAL 0)
    message(FATAL_ERROR "Box2D's source is not here and could not be fetched:\n${box2dError}\n"
      "Run bash scripts/setup.sh (it fetches it), or set SKYDART_BOX2D_SOURCE.")
  endif()
endif()
if(NOT EXISTS "${box2dSource}/include/box2d/box2d.h" OR NOT EXISTS "${box2dSource}/src/dynamics/b2_world.cpp")
  message(FATAL_ERROR "${box2dSource} is not Box2D's source (no include/box2d/box2d.h)")
endif()
message(STATUS "Box2D from ${box2dSource}")

add_library(skydart_portable_math STATIC "${skydartRoot}/engine/PortableMath.cpp")
target_include_directories(skydart_portable_math PUBLIC "${skydartRoot}")

file(GLOB box2dSources CONFIGURE_DEPENDS "${box2dSource}/src/*/*.cpp")
add_library(skydart_box2d STATIC ${box2dSources})
target_include_directories(skydart_box2d SYSTEM PUBLIC "${box2dSource}/include")
target_include_directories(skydart_box2d PRIVATE "${box2dSource}/src")
# Its own warnings are not ours to fix.
target_compile_options(skydart_box2d PRIVATE -w)
target_compile_options(skydart_box2d PUBLIC "SHELL:-include ${skydartRoot}/engine/PortableMathRedirect.h")
target_link_libraries(skydart_box2d PUBLIC skydart_portable_math)
add_library(box2d::box2d ALIAS skydart_box2d)

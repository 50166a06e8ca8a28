# The browser build under emcmake: the libraries the native build finds with find_package come
# from Debian's headers through a folder of links (adding /usr/include would pull in glibc's
# headers), and Bullet is compiled from Debian's source package into this build folder.

set(VEXA_WEB_DEPS "${CMAKE_BINARY_DIR}/_deps")
set(VEXA_WEB_INCLUDE "${VEXA_WEB_DEPS}/include")
file(MAKE_DIRECTORY "${VEXA_WEB_INCLUDE}")
foreach(dir glm nlohmann CLI stb GL KHR)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "web build: /usr/include/${dir} is missing; run scripts/setup")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${VEXA_WEB_INCLUDE}/${dir}" SYMBOLIC)
endforeach()

# Every target: exceptions on (the toolchain ignores them by default; JSON parsing and the
# automation's error paths need them), and our bridges for the toolchain's C++ library first.
add_compile_options(-fexceptions "SHELL:-isystem ${PROJECT_SOURCE_DIR}/src/platform/backends/web/compat"
                    -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

function(vexa_web_header_lib name target)
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE "${VEXA_WEB_INCLUDE}")
  add_library(${target} ALIAS ${name})
endfunction()
vexa_web_header_lib(vx_web_glm glm::glm)
vexa_web_header_lib(vx_web_json nlohmann_json::nlohmann_json)
vexa_web_header_lib(vx_web_cli11 CLI11::CLI11)
# No threads on a plain static host (they need cross-origin isolation headers).
add_library(vx_web_threads INTERFACE)
add_library(Threads::Threads ALIAS vx_web_threads)

# Bullet: the same version as the native package, from `apt-get source bullet`, fetched once.
set(VEXA_BULLET_SRC "${VEXA_WEB_DEPS}/bullet")
if(NOT EXISTS "${VEXA_BULLET_SRC}/src/btBulletDynamicsAll.cpp")
  set(fetch "${VEXA_WEB_DEPS}/bullet-fetch")
  file(REMOVE_RECURSE "${fetch}")
  file(MAKE_DIRECTORY "${fetch}")
  execute_process(COMMAND apt-get source -q bullet WORKING_DIRECTORY "${fetch}"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  file(GLOB unpacked LIST_DIRECTORIES true "${fetch}/bullet-*")
  list(FILTER unpacked EXCLUDE REGEX "\\.(dsc|xz|gz)$")
  if(NOT rc EQUAL 0 OR NOT unpacked)
    message(FATAL_ERROR "web build: 'apt-get source bullet' failed (${rc}): ${err}\n"
                        "scripts/setup enables Debian's source packages; run it first.")
  endif()
  list(GET unpacked 0 unpacked)
  file(RENAME "${unpacked}" "${VEXA_BULLET_SRC}")
  file(REMOVE_RECURSE "${fetch}")
endif()
# The three unity sources cover LinearMath, BulletCollision and BulletDynamics.
add_library(vx_bullet_web STATIC
  "${VEXA_BULLET_SRC}/src/btLinearMathAll.cpp"
  "${VEXA_BULLET_SRC}/src/btBulletCollisionAll.cpp"
  "${VEXA_BULLET_SRC}/src/btBulletDynamicsAll.cpp")
target_include_directories(vx_bullet_web SYSTEM PUBLIC "${VEXA_BULLET_SRC}/src")
target_compile_options(vx_bullet_web PRIVATE -w -fno-exceptions)
set(BULLET_INCLUDE_DIRS "${VEXA_BULLET_SRC}/src")
set(BULLET_LIBRARIES vx_bullet_web)

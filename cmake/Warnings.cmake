add_library(vexa_warnings INTERFACE)
target_compile_options(vexa_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(VEXA_WERROR)
  target_compile_options(vexa_warnings INTERFACE -Werror)
endif()
if(VEXA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC's flow analysis misreads the sanitizer instrumentation inside std::regex and std::function
  # and reports maybe-uninitialized where nothing is; the release pass keeps the warning.
  target_compile_options(vexa_warnings INTERFACE -Wno-maybe-uninitialized)
endif()

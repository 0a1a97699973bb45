# How every target of the project is set up: C++20, the project's warnings on
# that target only (-Werror with DUNVEL_WERROR), and includes written from the
# repository root with their layer ("platform/TextFile.h").

# dunvel_target_options(target): the project's compile settings for one target.
function(dunvel_target_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set(warnings -Wall -Wextra -Wpedantic -Wshadow)
  if(DUNVEL_WERROR)
    list(APPEND warnings -Werror)
  endif()
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${warnings}>")
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# dunvel_library(name sources...): one layer's library, also known as
# Dunvel::<name without the dunvel_ prefix>.
function(dunvel_library name)
  add_library(${name} ${ARGN})
  string(REGEX REPLACE "^dunvel_" "" short ${name})
  add_library(Dunvel::${short} ALIAS ${name})
  dunvel_target_options(${name})
endfunction()

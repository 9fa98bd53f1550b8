set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Kind of build" FORCE)
endif()

# Fused multiply-adds round differently, which would make results depend on the processor and
# break the exact geometric predicates.
add_compile_options(-ffp-contract=off -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow)
add_compile_definitions(_FILE_OFFSET_BITS=64)

if(QUORVEL_WERROR)
  add_compile_options(-Werror)
endif()

if(QUORVEL_SANITIZE)
  set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  add_compile_options(${sanitizers} -O1 -g1 -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(${sanitizers})
endif()

if(QUORVEL_FUZZ)
  # Every layer gets the coverage that guides the fuzzer; only its programs link the fuzzer.
  set(fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${fuzz_sanitizers} -fsanitize=fuzzer-no-link -O1 -g -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(${fuzz_sanitizers})
endif()

# vantelle_boost: Debian's Boost headers (libboost1.81-dev), header-only, for
# the rates server. Natively they sit in the system include directory, which
# the compiler searches anyway (naming it again would upset #include_next). The
# mingw-w64 cross build must not see that directory (its C library headers are
# the host's), so only its boost folder is put on the include path, through a
# folder in the build tree holding a link to it.
if(TARGET vantelle_boost)
  return()
endif()
set(VANTELLE_BOOST_MINIMUM 108100)
find_path(VANTELLE_BOOST_INCLUDE_DIR boost/version.hpp
  PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT VANTELLE_BOOST_INCLUDE_DIR)
  message(FATAL_ERROR "Boost headers not found: install libboost1.81-dev (scripts/deps.sh)")
endif()
file(STRINGS ${VANTELLE_BOOST_INCLUDE_DIR}/boost/version.hpp boost_version_line
  REGEX "^#define BOOST_VERSION [0-9]+")
string(REGEX REPLACE "^#define BOOST_VERSION ([0-9]+).*" "\\1" boost_version "${boost_version_line}")
if(boost_version LESS VANTELLE_BOOST_MINIMUM)
  message(FATAL_ERROR "Boost ${boost_version} is too old: install libboost1.81-dev (scripts/deps.sh)")
endif()

add_library(vantelle_boost INTERFACE)
# Asio's deprecated names stay out; coroutines come with C++20.
target_compile_definitions(vantelle_boost INTERFACE BOOST_ASIO_NO_DEPRECATED)
if(CMAKE_CROSSCOMPILING)
  set(boost_only ${CMAKE_BINARY_DIR}/boost-include)
  file(MAKE_DIRECTORY ${boost_only})
  if(NOT EXISTS ${boost_only}/boost)
    file(CREATE_LINK ${VANTELLE_BOOST_INCLUDE_DIR}/boost ${boost_only}/boost SYMBOLIC)
  endif()
  target_include_directories(vantelle_boost SYSTEM INTERFACE ${boost_only})
endif()

# Hardening of the programs as Debian builds its own packages: fortified libc calls, stack protector, stack
# clash protection, control-flow protection where the compiler has it, position-independent executables and
# a read-only global offset table (relro + bindnow).
#
# PELICAST_HARDENING is ON by default in the optimised build types (Release, RelWithDebInfo, MinSizeRel: the
# package build and any build a user installs) and OFF in Debug and in the sanitizer and fuzz builds, which
# must stay fast to build and run and have checks of their own. The default is taken when the build tree is
# first configured; -DPELICAST_HARDENING=ON/OFF overrides it.
#
# The flags come from dpkg-buildflags with every hardening feature asked for (hardening=+all), so the builds
# follow the distribution's own choice; only the hardening flags are kept (the optimisation and debugging
# flags stay those of the build type). The compiler-checked flags below fill in what an older dpkg does not
# list yet, or everything on a system without dpkg.
#
# Position independence: Qt built with reduce-relocations (Debian's Qt is) asks every user for -fPIC, which
# its targets add themselves; CMAKE_POSITION_INDEPENDENT_CODE adds -fPIE for the executables before it, so
# Qt's -fPIC is the one that counts, and the executables are linked with -pie.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT PELICAST_FUZZ
   AND NOT PELICAST_SANITIZE)
  set(PELICAST_HARDENING_DEFAULT ON)
else()
  set(PELICAST_HARDENING_DEFAULT OFF)
endif()
option(PELICAST_HARDENING "Build hardened programs (default: ON in optimised builds without sanitizers)"
       ${PELICAST_HARDENING_DEFAULT})

if(NOT PELICAST_HARDENING)
  return()
endif()

set(PELICAST_HARDENING_COMPILE)
set(PELICAST_HARDENING_LINK)
set(PELICAST_HARDENING_FORTIFY)

find_program(PELICAST_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(PELICAST_DPKG_BUILDFLAGS)
if(PELICAST_DPKG_BUILDFLAGS)
  foreach(Kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${PELICAST_DPKG_BUILDFLAGS} --get ${Kind}
                    OUTPUT_VARIABLE Flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE Result)
    if(NOT Result EQUAL 0)
      continue()
    endif()
    separate_arguments(Flags UNIX_COMMAND "${Flags}")
    foreach(Flag IN LISTS Flags)
      if(Flag MATCHES "^-[DU]_FORTIFY_SOURCE")
        list(APPEND PELICAST_HARDENING_FORTIFY ${Flag})
      elseif(Flag MATCHES "^(-fstack-protector.*|-fstack-clash-protection|-fcf-protection.*|-mbranch-protection=.*)$"
             OR Flag MATCHES "^(-Wformat|-Werror=format-security)$")
        list(APPEND PELICAST_HARDENING_COMPILE ${Flag})
      elseif(Flag MATCHES "^-Wl,-z,(relro|now)$")
        list(APPEND PELICAST_HARDENING_LINK ${Flag})
      endif()
    endforeach()
  endforeach()
endif()

if(NOT PELICAST_HARDENING_FORTIFY)
  set(PELICAST_HARDENING_FORTIFY -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
endif()
foreach(Flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "PELICAST_HAS${Flag}" Variable)
  if(NOT "${PELICAST_HARDENING_COMPILE}" MATCHES "${Flag}")
    check_cxx_compiler_flag(${Flag} ${Variable})
    if(${Variable})
      list(APPEND PELICAST_HARDENING_COMPILE ${Flag})
    endif()
  endif()
endforeach()
foreach(Flag -Wl,-z,relro -Wl,-z,now)
  string(MAKE_C_IDENTIFIER "PELICAST_HAS${Flag}" Variable)
  if(NOT Flag IN_LIST PELICAST_HARDENING_LINK)
    check_linker_flag(CXX ${Flag} ${Variable})
    if(${Variable})
      list(APPEND PELICAST_HARDENING_LINK ${Flag})
    endif()
  endif()
endforeach()

check_pie_supported(OUTPUT_VARIABLE PieMessage LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  message(WARNING "The linker cannot make position-independent executables: ${PieMessage}")
endif()

# The fortified libc calls need the optimiser; without it glibc only warns.
target_compile_options(pelicast_options INTERFACE ${PELICAST_HARDENING_COMPILE}
                       "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${PELICAST_HARDENING_FORTIFY}>")
target_link_options(pelicast_options INTERFACE ${PELICAST_HARDENING_LINK})
list(JOIN PELICAST_HARDENING_COMPILE " " Compile)
list(JOIN PELICAST_HARDENING_FORTIFY " " Fortify)
list(JOIN PELICAST_HARDENING_LINK " " Link)
message(STATUS "Hardening: ${Compile} ${Fortify} -fPIE/-pie ${Link}")

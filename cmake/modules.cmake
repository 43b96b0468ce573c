# Helpers shared by the module, program and test definitions.

# Sources of a folder, picked up as files are added.
function(plu_glob out)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND found ${files})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Links a program or module with the framework, its resources and the system libraries.
function(plu_link_framework target)
  target_link_libraries(${target} PRIVATE framework ${PLU_ZLIB} ${PLU_SYSTEM_LIBS})
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:framework_res>)
endfunction()

# A module that the host (or a plug-in) loads and unloads all day gives back at unload what
# the statically linked runtime took at load: its own per-thread storage and two threading
# calls go to the stand-ins in framework/core/module_runtime*.cpp. Modules that take the whole
# framework have those sources already; others name them with `add_sources`.
function(plu_release_runtime_at_unload target add_sources)
  if(add_sources)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/framework/core/module_runtime.cpp
                   ${CMAKE_SOURCE_DIR}/framework/core/module_runtime_wraps.cpp)
  endif()
  target_link_options(${target} PRIVATE -Wl,--wrap=pthread_once -Wl,--wrap=pthread_mutex_lock)
endfunction()

# myorvane_layer(target folder PUBLIC_LIBS ... PRIVATE_LIBS ...)
# One library per platform layer, made of every source in its folder, so adding a file needs no
# edit here. A folder with no sources yet is an interface library. The libraries are static, or
# shared in the test build (MYORVANE_SHARED).
function(myorvane_layer target folder)
  cmake_parse_arguments(L "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  if(sources)
    add_library(${target} ${MYORVANE_LIBRARY_TYPE} ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${L_PUBLIC_LIBS} ${L_PRIVATE_LIBS})
  endif()
endfunction()

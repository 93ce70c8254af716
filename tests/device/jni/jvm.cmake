# The phone bridge against a real Java VM, in a program of its own so that
# the main test program never links a JVM. It needs a JDK (javac, libjvm and
# the JNI headers); Debian's, which the setup script installs, comes first.
# Without one the program holds a single test that reports itself skipped
# with the reason.

set(SKYDART_JDK_HINTS /usr/lib/jvm/java-17-openjdk-amd64 /usr/lib/jvm/default-java)
if(DEFINED ENV{JAVA_HOME})
  list(APPEND SKYDART_JDK_HINTS "$ENV{JAVA_HOME}")
endif()
find_program(SKYDART_JAVAC javac PATHS ${SKYDART_JDK_HINTS} PATH_SUFFIXES bin NO_DEFAULT_PATH)
if(NOT SKYDART_JAVAC)
  find_program(SKYDART_JAVAC javac)
endif()
if(SKYDART_JAVAC)
  # libjvm from the same JDK as javac (the one on PATH is usually a link).
  get_filename_component(skydart_javac_real "${SKYDART_JAVAC}" REALPATH)
  get_filename_component(skydart_jdk_home "${skydart_javac_real}" DIRECTORY)
  get_filename_component(skydart_jdk_home "${skydart_jdk_home}" DIRECTORY)
  find_library(SKYDART_LIBJVM jvm PATHS "${skydart_jdk_home}/lib/server" NO_DEFAULT_PATH)
  find_path(SKYDART_JVMTI_INCLUDE jvmti.h PATHS "${skydart_jdk_home}/include" NO_DEFAULT_PATH)
endif()

set(skydart_jni_dir ${CMAKE_CURRENT_LIST_DIR})
set(skydart_no_jdk "")
if(NOT SKYDART_JAVAC)
  set(skydart_no_jdk "no javac (install openjdk-17-jdk-headless, or set JAVA_HOME)")
elseif(NOT SKYDART_LIBJVM)
  set(skydart_no_jdk "no libjvm.so under ${skydart_jdk_home}/lib/server")
elseif(NOT SKYDART_JNI_INCLUDE OR NOT SKYDART_JVMTI_INCLUDE)
  set(skydart_no_jdk "no jni.h/jvmti.h, so the game was built without its JNI bridge")
endif()

if(skydart_no_jdk)
  message(STATUS "jni_bridge_vm_tests: skipped, ${skydart_no_jdk}")
  add_executable(jni_bridge_vm_tests ${skydart_jni_dir}/JniBridgeNoJdk.cpp)
  target_link_libraries(jni_bridge_vm_tests PRIVATE GTest::gtest_main)
  target_compile_definitions(jni_bridge_vm_tests PRIVATE SKYDART_NO_JDK="${skydart_no_jdk}")
  gtest_discover_tests(jni_bridge_vm_tests DISCOVERY_TIMEOUT 60)
  return()
endif()

# Two class folders: the one on the VM's class path (the game's queued-call
# helper, the player class and the activity), and the plug-in, which the test
# puts on the class path only after it has seen start-up fail without it.
set(skydart_jni_classes ${CMAKE_CURRENT_BINARY_DIR}/jni-classes)
set(skydart_jni_plugin_classes ${CMAKE_CURRENT_BINARY_DIR}/jni-plugin-classes)
set(skydart_jni_sources
  ${CMAKE_SOURCE_DIR}/device/jni/java/io/skydart/device/PluginCall.java
  ${skydart_jni_dir}/java/io/skydart/app/SkyDartActivity.java
  ${skydart_jni_dir}/java/io/skydart/testing/UiThreadActivity.java)
set(skydart_jni_plugin_sources ${skydart_jni_dir}/plugin/com/kinthware/androidplugin/AndroidPlugin.java)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/jni-classes.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${skydart_jni_classes} ${skydart_jni_plugin_classes}
  COMMAND ${SKYDART_JAVAC} -Xlint:all -Werror -d ${skydart_jni_classes} ${skydart_jni_sources}
  COMMAND ${SKYDART_JAVAC} -Xlint:all -Werror -d ${skydart_jni_plugin_classes} ${skydart_jni_plugin_sources}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/jni-classes.stamp
  DEPENDS ${skydart_jni_sources} ${skydart_jni_plugin_sources}
  COMMENT "Compiling the Java side of the bridge test"
  VERBATIM)
add_custom_target(jni_bridge_vm_classes DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/jni-classes.stamp)

get_filename_component(skydart_libjvm_dir "${SKYDART_LIBJVM}" DIRECTORY)
add_executable(jni_bridge_vm_tests ${skydart_jni_dir}/JniBridgeVm.cpp)
target_include_directories(jni_bridge_vm_tests PRIVATE ${SKYDART_JNI_INCLUDE} ${SKYDART_JNI_INCLUDE}/linux
  ${SKYDART_JVMTI_INCLUDE} ${SKYDART_JVMTI_INCLUDE}/linux)
target_link_libraries(jni_bridge_vm_tests PRIVATE skydart_app GTest::gtest_main ${SKYDART_LIBJVM})
set_target_properties(jni_bridge_vm_tests PROPERTIES BUILD_RPATH "${skydart_libjvm_dir}")
target_compile_definitions(jni_bridge_vm_tests PRIVATE
  SKYDART_JNI_CLASSES="${skydart_jni_classes}" SKYDART_JNI_PLUGIN_CLASSES="${skydart_jni_plugin_classes}")
add_dependencies(jni_bridge_vm_tests jni_bridge_vm_classes)

# Under the sanitizers the program sets AddressSanitizer's options for the
# VM itself, so it runs the same from CTest and by hand.
gtest_discover_tests(jni_bridge_vm_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

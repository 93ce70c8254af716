# The phone bridge against a real Java VM, in a program of its own so that
# the main test program never links a JVM. It needs a JDK (javac, libjvm and
# the JNI headers), the one the top-level find_package(JNI) chose through
# JAVA_HOME. Without one the program holds a single test that reports itself
# skipped with the reason.

find_package(Java COMPONENTS Development)

set(skydart_jni_dir ${CMAKE_CURRENT_LIST_DIR})
set(skydart_no_jdk "")
if(NOT Java_JAVAC_EXECUTABLE)
  set(skydart_no_jdk "no javac (install openjdk-17-jdk-headless, or set JAVA_HOME)")
elseif(NOT JAVA_JVM_LIBRARY)
  set(skydart_no_jdk "no libjvm.so in the JDK (set JAVA_HOME to a full JDK)")
elseif(NOT JAVA_INCLUDE_PATH OR NOT EXISTS "${JAVA_INCLUDE_PATH}/jvmti.h")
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
  COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all -Werror -d ${skydart_jni_classes} ${skydart_jni_sources}
  COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all -Werror -d ${skydart_jni_plugin_classes} ${skydart_jni_plugin_sources}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/jni-classes.stamp
  DEPENDS ${skydart_jni_sources} ${skydart_jni_plugin_sources}
  COMMENT "Compiling the Java side of the bridge test"
  VERBATIM)
add_custom_target(jni_bridge_vm_classes DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/jni-classes.stamp)

get_filename_component(skydart_libjvm_dir "${JAVA_JVM_LIBRARY}" DIRECTORY)
add_executable(jni_bridge_vm_tests ${skydart_jni_dir}/JniBridgeVm.cpp)
target_include_directories(jni_bridge_vm_tests PRIVATE ${JAVA_INCLUDE_PATH} ${JAVA_INCLUDE_PATH2})
target_link_libraries(jni_bridge_vm_tests PRIVATE skydart_app GTest::gtest_main ${JAVA_JVM_LIBRARY})
set_target_properties(jni_bridge_vm_tests PROPERTIES BUILD_RPATH "${skydart_libjvm_dir}")
target_compile_definitions(jni_bridge_vm_tests PRIVATE
  SKYDART_JNI_CLASSES="${skydart_jni_classes}" SKYDART_JNI_PLUGIN_CLASSES="${skydart_jni_plugin_classes}")
add_dependencies(jni_bridge_vm_tests jni_bridge_vm_classes)

# Under the sanitizers the program sets AddressSanitizer's options for the
# VM itself, so it runs the same from CTest and by hand.
gtest_discover_tests(jni_bridge_vm_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

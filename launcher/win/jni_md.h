/* The Windows definitions that the JDK's jni.h expects from its platform header: how exported
 * functions are marked and called, and the sizes of the integer types on Windows. */
#ifndef OSTREL_LAUNCHER_JNI_MD_H
#define OSTREL_LAUNCHER_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif

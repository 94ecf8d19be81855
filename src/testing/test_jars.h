// Real JAR files for tests: built with the JDK's jar tool where its manifest handling is wanted,
// or with zip where the manifest's bytes must stay exactly as written (odd line ends, zero bytes,
// no Manifest-Version line).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "testing/scratch_folder.h"
#include "testing/shell.h"

namespace testing_support {

using FileList = std::vector<std::pair<std::string, std::string>>;  // name, contents

/// Builds jarName below the scratch folder with `jar --create --manifest`: the manifest text is
/// merged by the tool (which wraps long values at 72 bytes and adds Manifest-Version and
/// Created-By); files go in beside it. Returns the JAR's path.
std::string MakeJdkJar(const ScratchFolder& scratch, const std::string& jarName,
                       const std::string& manifest, const FileList& files = {});

/// Builds jarName below the scratch folder with zip, META-INF/MANIFEST.MF holding exactly the
/// given bytes (no manifest at all when manifest is null). Returns the JAR's path.
std::string MakeZipJar(const ScratchFolder& scratch, const std::string& jarName,
                       const std::string* manifest, const FileList& files = {});

}  // namespace testing_support

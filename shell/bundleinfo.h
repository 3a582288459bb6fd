// What the application knows of its own build: the stand-in for the information dictionary.
#pragma once

#include <QString>

struct BundleInfo {
    QString bundleVersion; // compared with the version of the last launch
    QString shortVersion;  // shown to the user; "Preview" in it marks a preview build

    static const BundleInfo& main();
    // Tests run the launch steps against another build.
    static void overrideMain(const BundleInfo& info);
};

// True when the short version contains "Preview" (case-sensitive, anywhere).
bool isPreview(const BundleInfo& info = BundleInfo::main());

/*
 * Supplies the build's version strings, and overrideMain replaces what main returns for the rest
 * of the process.
 */
#include "shell/bundleinfo.h"

#include "quillet_config.h"

#include <optional>

namespace {
std::optional<BundleInfo>& overridden()
{
    static std::optional<BundleInfo> info;
    return info;
}
} // namespace

const BundleInfo& BundleInfo::main()
{
    static const BundleInfo built{QStringLiteral(QUILLET_BUILD_VERSION), QStringLiteral(QUILLET_SHORT_VERSION)};
    // Once an override is set, it wins over the compiled values, and nothing here resets it.
    return overridden() ? *overridden() : built;
}

void BundleInfo::overrideMain(const BundleInfo& info)
{
    overridden() = info;
}

bool isPreview(const BundleInfo& info)
{
    return info.shortVersion.contains(QStringLiteral("Preview"), Qt::CaseSensitive);
}

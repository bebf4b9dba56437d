/*
 * Passes documents through a filter module that is loaded under a lock at the first conversion.
 * Both conversions call their entry outside the lock, which works because a successful load leaves
 * the pointers unchanged from then on.
 */
#include "richtext/tx_rtf.h"

#include "richtext/tx_format.h"

namespace quillet {

bool TTX_RTF::Load()
{
    std::lock_guard lock(mutex_);
    if (module_)
        return true;
    try {
        // The module stays local until both entries are found. A missing one unloads it, so the
        // pointers are cleared too.
        auto module = std::make_unique<TModule>(moduleName_);
        export_ = module->Entry<TExport>("RtfExport");
        import_ = module->Entry<TImport>("RtfImport");
        module_ = std::move(module);
        return true;
    } catch (const TModuleError&) {
        import_ = nullptr;
        export_ = nullptr;
        return false;
    }
}

std::optional<std::string> TTX_RTF::Export(std::string_view document)
{
    if (!Load())
        return std::nullopt;
    std::string rtf;
    if (export_(document.data(), document.size(), &rtf) != 0)
        return std::nullopt;
    return rtf;
}

std::string TTX_RTF::Import(std::string_view rtf)
{
    if (!Load())
        return {};
    std::string document;
    if (import_(rtf.data(), rtf.size(), &document) != 0 || ValidateTXData(document) == 0)
        return {};
    return document;
}

TTX_RTF& RtfFilter()
{
    static TTX_RTF filter;
    return filter;
}

} // namespace quillet

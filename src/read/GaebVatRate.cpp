/*
 * Reads the VAT rate from whichever source the document kept, the GAEB 2000 tree first and the DA
 * XML DOM only without one, accepting 0 up to below 100.
 */
#include "read/GaebVatRate.h"

#include "read/GaebXmlDom.h"
#include "read/P2Node.h"

#include <pugixml.hpp>

namespace {

bool TakeRate(double Value, double& Rate)
{
    // Negated so that NaN is rejected too; 100 itself fails.
    if (!(Value >= 0 && Value < 100))
        return false;
    Rate = Value;
    return true;
}

} // namespace

bool VatRateOfSource(const TGaebDoc& Doc, double& Rate)
{
    double v = 0;
    if (Doc.SourceTree) {
        const TP2Node* base = Child(Doc.SourceTree.get(), "GAEB");
        // A tree without a GAEB block is searched from its top.
        if (!base)
            base = Doc.SourceTree.get();
        const TP2Node* info = Child(Child(Child(base, "Vergabe"), "LV"), "LVInfo");
        if (!info)
            return false;
        return ParseGaebNumber(info->Val("USt"), v) && TakeRate(v, Rate);
    }
    if (Doc.XmlDoc) {
        pugi::xml_node_struct* totals = FindChild(
            FindChild(FindChild(FindChild(RootElement(*Doc.XmlDoc), "Award"), "BoQ"), "BoQInfo"), "Totals");
        return ParseInvariantNumber(ChildText(totals, "VAT"), v) && TakeRate(v, Rate);
    }
    return false;
}

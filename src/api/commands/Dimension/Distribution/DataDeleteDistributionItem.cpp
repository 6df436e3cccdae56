#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

namespace {

void RunDeleteDistributionItem(TDistribution& distribution, TDataCommand& command) {
    AnswerRecords(command, distribution.DeleteDistributionItems(command.Texts(u"Item"), command.Output()));
}

}  // namespace

const TCommandDeclaration& DeleteDistributionItemDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Distribution Item", kDistributionGroup, u"D04ED801-A075-4822-859A-3D8BED6D13DF",
        u"Removes one or multiple dimension items from the distribution. The item of the dimension is not deleted.",
        {DimensionParameter(), DistributionParameter(),
         DistributionItemParameter(u"Name of the dimension item ([Item]).")},
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Distributions, RunDeleteDistributionItem>);
    return declaration;
}

}  // namespace molvex

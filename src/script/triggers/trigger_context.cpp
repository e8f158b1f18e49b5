#include "script/triggers/trigger_context.h"

namespace zyn::script {

TriggerContext& trigger_context()
{
    static TriggerContext context;
    return context;
}

}  // namespace zyn::script

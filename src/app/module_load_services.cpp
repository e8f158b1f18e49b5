/*
 * Holds the one shared set of service pointers, created on first use.
 */
#include "app/module_load_services.h"

ModuleLoadServices& module_load_services()
{
    static ModuleLoadServices services;
    return services;
}

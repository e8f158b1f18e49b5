/*
 * Holds the one shared set of service pointers, built on first use.
 */
#include "app/graphics_services.h"

GraphicsServices& graphics_services()
{
    static GraphicsServices services;
    return services;
}

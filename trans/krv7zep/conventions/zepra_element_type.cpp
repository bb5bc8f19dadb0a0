// Kept apart from the tables: the two-argument form belongs to the writer.
#include "trans/gtrac/model/element.h"
#include "trans/krv7zep/conventions/zepra_elements.h"

int zepraElementType(const GTraC::Element* element)
{
    return zepraElementType(element, element->propertySet());
}

/* Stands where Visual C++ before 2010 has no <stdint.h>: the header must not
 * need one there. */
#error "Visual C++ 2008 ships no stdint.h"

#include "MailDate.h"

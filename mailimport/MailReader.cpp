#include "MailReader.h"

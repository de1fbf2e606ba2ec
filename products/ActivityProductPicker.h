// The product picker and product names the activity forms of the client
// module ask for; registered at start-up.
#pragma once

void RegisterActivityProductPicker();

/* A stand-in for the configuration manager's device status query, which Wine answers with
   success for every device. Loaded in place of CFGMGR32.dll (WINEDLLOVERRIDES
   "cfgmgr32=n,b"), it answers from the device's instance id, so that tests reach the failures
   of a real system: an id with "NOSTATUS" has no status (CR_NO_SUCH_DEVINST), one with
   "DISABLED" is disabled (problem 22). */
#define _CFGMGR32_
#include <windows.h>
#include <cfgmgr32.h>

#include <string.h>

typedef CONFIGRET(WINAPI *DeviceIdFunction)(DEVINST device, PSTR buffer, ULONG length, ULONG flags);

static const ULONG kStarted = 0x00000002 | 0x00000008; /* driver loaded, started */
static const ULONG kHasProblem = 0x00000400;
static const ULONG kProblemDisabled = 22;

CONFIGRET WINAPI CM_Get_DevNode_Status(PULONG status, PULONG problem, DEVINST device, ULONG flags) {
  /* The real library that knows the device: Wine's setup library answers id queries. */
  static DeviceIdFunction device_id;
  char id[MAX_DEVICE_ID_LEN + 1] = {0};
  if (device_id == NULL) {
    HMODULE setupapi = LoadLibraryA("setupapi.dll");
    if (setupapi != NULL)
      device_id = (DeviceIdFunction)(void (*)(void))GetProcAddress(setupapi, "CM_Get_Device_IDA");
  }
  if (status == NULL || problem == NULL) return CR_INVALID_POINTER;
  if (device_id == NULL || device_id(device, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
    return CR_NO_SUCH_DEVINST;
  if (strstr(id, "NOSTATUS") != NULL) return CR_NO_SUCH_DEVINST;
  if (strstr(id, "DISABLED") != NULL) {
    *status = kHasProblem;
    *problem = kProblemDisabled;
    return CR_SUCCESS;
  }
  *status = kStarted;
  *problem = 0;
  return CR_SUCCESS;
}

#pragma once
// The engine's own script surface, in the module "Engine" (registered by every
// ScriptVM when it is created). Small on purpose; grow it when scripts need more.
//
//   Engine.Object       name; GetInstanceID(); Object.Destroy(obj[, delay]), Object.DestroyImmediate(obj)
//   Engine.GameObject   GameObject.New(name), Find(nameOrPath), FindWithTag(tag); transform, activeSelf,
//                       activeInHierarchy, tag, layer; SetActive(b), CompareTag(tag), GetComponent(typeName),
//                       GetComponentsInChildren(typeName[, includeInactive]), AddComponent(typeName)
//   Engine.Component    gameObject, transform; GetComponent(typeName)
//   Engine.Behaviour    enabled, isActiveAndEnabled
//   Engine.Transform    parent, root, childCount, localPosition, position, localScale, localEulerAngles,
//                       eulerAngles; SetParent(p[, worldPositionStays]), GetChild(i), Find(path),
//                       GetSiblingIndex(), SetSiblingIndex(i)
//   Engine.Vector2, Engine.Vector3, Engine.Color   value classes (support script engine/values)
//   Engine.Time         time, deltaTime, unscaledTime, unscaledDeltaTime, realtimeSinceStartup,
//                       frameCount, timeScale (writable)
//   Engine.Application  platform, identifier, version, persistentDataPath, packageContentPath,
//                       targetFrameRate (writable), isQuitting; Quit([exitCode])
//   Engine.Log          Info(text), Warning(text), Error(text)
//   Engine.Array        array handles (ScriptArray): Length, #arr, arr[i] from 1, ToTable()
//   Engine.IsNull(v)    true for nil and for an engine object that has been destroyed
//   Engine.FindScript(name)   the file a script name resolves to, or nil
//   Engine.ReportError(text)  logs a script error caught by script code of the layer
//   Engine.Routine      the primitives of script routines (see ScriptRoutines)
// Engine objects compare with == by identity and print as "name (Type)"; using
// a destroyed one (its fields or methods) raises a script error.

namespace engine::script {

class ScriptVM;

void OpenEngineModule(ScriptVM& vm);

}  // namespace engine::script

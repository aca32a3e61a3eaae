#pragma once

// Points inside a durable registry write where a test may stop the process, to show that the file
// on disk is always either the old or the new one.
enum class TRegWriteStage { rwTempPartlyWritten, rwTempSynced, rwRenamed };

using TRegWriteHook = void (*)(TRegWriteStage Stage);

// Installs a hook called at each stage of every registry write (null removes it).
void SetRegistryWriteHook(TRegWriteHook Hook);

// Called when a reading has the registry file open and is about to read its bytes, so that a test
// can let other processes write meanwhile (null removes it).
using TRegReadHook = void (*)();
void SetRegistryReadHook(TRegReadHook Hook);

// With false, an open TRegistryBatch writes every change to the file as it comes, as the Windows
// registry does, so that a test can stop a run between two values (true again restores batches).
void SetRegistryBatchDeferral(bool Deferred);
